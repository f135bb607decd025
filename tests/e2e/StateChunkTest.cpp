// The plug-in's state as a host stores it with a project: effGetChunk and
// effSetChunk carry every parameter, and a damaged chunk changes nothing.
#include "VstPlugin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// open() is called only when the load succeeded. A failed load is recorded and nullptr is returned
// for the caller's ASSERT_NE.
std::unique_ptr<VstPlugin> openPlugin()
{
    std::string error;
    auto plugin = VstPlugin::load(TLM_PLUGIN_SO, error);
    EXPECT_NE(plugin, nullptr) << error;
    if (plugin != nullptr)
        plugin->open();
    return plugin;
}

// The values are collected in index order, so two vectors compare parameter by parameter.
std::vector<float> parameterValues(VstPlugin& plugin)
{
    std::vector<float> values;
    for (int i = 0; i < plugin.numParams(); ++i)
        values.push_back(plugin.getParameter(i));
    return values;
}

// Every parameter away from its default; "Left/Right Link" (16) off so that
// the right channel keeps values of its own.
void setDistinctValues(VstPlugin& plugin)
{
    // Because 41 and 100 share no factor, (i*41+7)%100 differs for every i from 0 to 39. For
    // example, i=0 gives 0.07, i=1 gives 0.48, i=3 gives 0.30. No index other than 16 lands on
    // 0.0.
    for (int i = 0; i < plugin.numParams(); ++i)
        plugin.setParameter(i, i == 16 ? 0.0f : static_cast<float>((i * 41 + 7) % 100) / 100.0f);
}

std::uint32_t littleEndian(const std::vector<uint8_t>& bytes, size_t at)
{
    // This reads four bytes, least significant first. The top byte is widened to uint32 before the
    // shift by 24, since a promoted int shifted into its sign bit would overflow. For example,
    // bytes 01 02 00 00 give 513.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}
} // namespace

TEST(StateChunk, RoundTripsEveryParameter)
{
    auto source = openPlugin();
    ASSERT_NE(source, nullptr);
    setDistinctValues(*source);
    const auto values = parameterValues(*source);
    ASSERT_EQ(values.size(), 40u);

    const auto chunk = source->getChunk();
    // The chunk needs more than 9 bytes: an 8-byte header, a trailing zero, and at least one byte
    // of text.
    ASSERT_GT(chunk.size(), 9u);
    EXPECT_EQ(littleEndian(chunk, 0), 0x21324356u);
    // The length field counts only the text. A 109-byte chunk, for example, must carry 100.
    EXPECT_EQ(littleEndian(chunk, 4), chunk.size() - 9);
    EXPECT_EQ(chunk.back(), 0);
    const std::string text(chunk.begin() + 8, chunk.end() - 1);
    // rfind with position 0 matches only at the start, so this is a starts-with test.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <MYPLUGINSETTINGS _0=", 0), 0u);

    auto restored = openPlugin();
    ASSERT_NE(restored, nullptr);
    restored->setSampleRate(48000.0);
    restored->setBlockSize(256);
    restored->setActive(true);
    // Events from opening and activating are drained here, so the set below holds only what
    // setChunk announced.
    restored->takeHostEvents();
    restored->setChunk(chunk);

    EXPECT_EQ(parameterValues(*restored), values);
    // Serialising the restored state must reproduce the source chunk byte for byte.
    EXPECT_EQ(restored->getChunk(), chunk);

    // The host hears every parameter that changed.
    std::set<int> announced;
    for (const auto& event : restored->takeHostEvents())
        if (event.kind == VstPlugin::HostEvent::automate)
            announced.insert(event.index);
    // The defaults come from a fresh instance, which is destroyed at the end of this statement.
    const auto defaults = parameterValues(*openPlugin());
    for (int i = 0; i < 40; ++i)
    {
        // Only parameters whose stored value differs from the default must have been announced.
        if (defaults[static_cast<size_t>(i)] != values[static_cast<size_t>(i)])
        {
            EXPECT_EQ(announced.count(i), 1u) << "parameter " << i;
        }
    }
}

TEST(StateChunk, DamagedChunkChangesNothing)
{
    auto source = openPlugin();
    ASSERT_NE(source, nullptr);
    const auto good = source->getChunk();

    auto plugin = openPlugin();
    ASSERT_NE(plugin, nullptr);
    setDistinctValues(*plugin);
    const auto before = plugin->getChunk();

    std::vector<std::vector<uint8_t>> damaged;
    // The first damaged chunk is the 8-byte header alone, with no text.
    damaged.emplace_back(good.begin(), good.begin() + 8);
    damaged.push_back(good);
    damaged.back()[0] ^= 1;  // magic
    damaged.push_back(good);
    damaged.back()[4] = damaged.back()[5] = damaged.back()[6] = damaged.back()[7] = 0;  // length 0
    damaged.push_back(good);
    damaged.back()[9] = 'X';  // "<X?xml": no XML
    for (const auto& chunk : damaged)
    {
        plugin->setChunk(chunk);
        // After each rejected chunk, the state must still serialise exactly as it did before.
        EXPECT_EQ(plugin->getChunk(), before);
    }
}
