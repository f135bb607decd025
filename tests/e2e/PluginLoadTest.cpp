// The built plug-in as a host sees it: identity, channels, parameters and
// their texts, and a clean life cycle.
#include "VstPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// EXPECT_NE is used here, not ASSERT_NE, because gtest's fatal assertions only compile in
// functions that return void. A failed load is recorded with the loader's error text, and nullptr
// is returned so that each caller's own ASSERT_NE stops the test.
std::unique_ptr<VstPlugin> loadPlugin()
{
    std::string error;
    auto plugin = VstPlugin::load(TLM_PLUGIN_SO, error);
    EXPECT_NE(plugin, nullptr) << error;
    return plugin;
}

// The vectors are value-initialised to zero, so every block is silence. Two input and two output
// channels match the stereo layout checked in PluginIdentity. The same buffers are passed again
// for each of the blocks.
void processSilence(VstPlugin& plugin, int blocks, int frames)
{
    std::vector<float> inL(frames), inR(frames), outL(frames), outR(frames);
    float* in[] = { inL.data(), inR.data() };
    float* out[] = { outL.data(), outR.data() };
    for (int b = 0; b < blocks; ++b)
        plugin.process(in, out, frames);
}
} // namespace

TEST(PluginIdentity, AnswersLikeTheProduct)
{
    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    // The identity queries below are made only after open().
    plugin->open();

    EXPECT_EQ(plugin->uniqueIdText(), "QV3W");
    EXPECT_EQ(plugin->effect().numInputs, 2);
    EXPECT_EQ(plugin->effect().numOutputs, 2);
    EXPECT_EQ(plugin->effect().numPrograms, 1);
    EXPECT_EQ(plugin->effect().numParams, 40);
    EXPECT_EQ(plugin->programName(), "");

    // Some hosts' scanners crash when a plug-in writes past these buffers.
    bool overflow = true;
    // overflow starts out true. Each EXPECT_FALSE that follows a call can therefore pass only if
    // that call itself writes false into it.
    EXPECT_EQ(plugin->effectName(overflow), "Quarvel");
    EXPECT_FALSE(overflow);
    EXPECT_EQ(plugin->productString(overflow), "Quarvel");
    EXPECT_FALSE(overflow);
    // No fixed vendor text is required: it only has to be non-empty and fit its buffer.
    EXPECT_FALSE(plugin->vendorString(overflow).empty());
    EXPECT_FALSE(overflow);
}

// Name, text at the default value, and whether a host may automate it.
struct ParameterRow
{
    const char* name;
    const char* defaultText;
    bool automatable;
};

// The rows are indexed by parameter index, so their order must follow the plug-in's own indices.
// Five rows are not automatable (Gain Range, Time Range, Time Direction, Balance Range, Adv Page),
// which gives the 35 counted below.
const ParameterRow parameterRows[40] = {
    { "Master On/Off", "On", true },
    { "Target LUFS", "-23.0 LUFS", true },
    { "Target RMS", "-24.0 dBFS", true },
    { "Target Peak", "0.0 dBFS", true },
    { "Target True Peak", "0.0 dBTP", true },
    { "Meter Type", "LUFS", true },
    { "Gain Range", "-48 dB", false },
    { "Time Range", "5s", false },
    { "Time Direction", "LTR", false },
    { "Trim Gain", "0.0 dB", true },
    { "Measurement Window", "Short Term", true },
    { "Reset Meters", "Off", true },
    { "Apply Momentary", "Off", true },
    { "Apply Short Term", "Off", true },
    { "Apply Long Term", "Off", true },
    { "Meter Mode", "Max True Peak", true },
    { "Left/Right Link", "Off", true },
    { "Left Polarity", "Off", true },
    { "Left Solo", "Off", true },
    { "Left Mute", "Off", true },
    { "Mono Sum", "Off", true },
    { "Right Polarity", "Off", true },
    { "Right Solo", "Off", true },
    { "Right Mute", "Off", true },
    { "Left Trim", "0.00 dB", true },
    { "Right Trim", "0.00 dB", true },
    { "Balance Measurement Window", "ST", true },
    { "Apply Balance Short Term", "Off", true },
    { "Apply Balance Long Term", "Off", true },
    { "Balance Range", "+-Inf dB", false },
    { "Reset On Apply", "On", true },
    { "Reset On Playback", "On", true },
    { "Loudness Metering Playback Only", "Off", true },
    { "Loudness Metering UI Only", "Off", true },
    { "Loudness Metering Ignore Silence", "On", true },
    { "Loudness Metering Offset", "0.00 dB", true },
    { "Loudness Metering Units", "Absolute", true },
    { "Trim Up Glide Time", "150 ms", true },
    { "Trim Down Glide Time", "150 ms", true },
    { "Adv Page", "Channel", false },
};

TEST(PluginParameters, NamesDefaultTextsAndAutomation)
{
    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    plugin->open();
    // This is fatal, so the loop over 40 indices never asks for parameters the plug-in lacks.
    ASSERT_EQ(plugin->numParams(), 40);

    int automatable = 0;
    for (int i = 0; i < 40; ++i)
    {
        // SCOPED_TRACE adds the index to every failure message from this iteration.
        SCOPED_TRACE(i);
        EXPECT_EQ(plugin->paramName(i), parameterRows[i].name);
        EXPECT_EQ(plugin->paramDisplay(i), parameterRows[i].defaultText);
        EXPECT_EQ(plugin->paramLabel(i), "");
        EXPECT_EQ(plugin->canBeAutomated(i), parameterRows[i].automatable);
        // The count is kept apart from the per-row checks, so the total of 35 is confirmed on its
        // own.
        automatable += plugin->canBeAutomated(i) ? 1 : 0;
    }
    EXPECT_EQ(automatable, 35);
}

TEST(PluginParameters, TextsOfValuesSetByTheHost)
{
    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    plugin->open();

    struct Case
    {
        const char* parameter;
        const char* typed;
        const char* shown;
    };
    // Each case types a text as a host would and expects the text shown afterwards. Examples: "10"
    // on Trim Up Glide Time shows "Off", "-96" on Trim Gain shows "-Inf", and "3" on Meter Type
    // shows the choice "True Peak".
    const Case cases[] = {
        { "Trim Gain", "-96", "-Inf" },
        { "Trim Gain", "-12 dB", "-12.0 dB" },
        { "Trim Up Glide Time", "1500", "1.500 s" },
        { "Trim Up Glide Time", "10", "Off" },
        { "Trim Down Glide Time", "150", "150 ms" },
        { "Target LUFS", "-16", "-16.0 LUFS" },
        { "Left Trim", "-3.25", "-3.25 dB" },
        { "Meter Type", "3", "True Peak" },
        { "Measurement Window", "2", "Long Term" },
        { "Balance Range", "1", "+-24 dB" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.parameter) + " = " + c.typed);
        // The case is stopped before index is used unless findParam gives a non-negative index.
        const int index = plugin->findParam(c.parameter);
        ASSERT_GE(index, 0);
        // setParameterText must report success; the shown text is checked separately.
        EXPECT_TRUE(plugin->setParameterText(index, c.typed));
        EXPECT_EQ(plugin->paramDisplay(index), c.shown);
    }

    // The host's own normalised values come back as set and show their texts.
    const int trim = plugin->findParam("Trim Gain");
    // A normalised 0.0 on Trim Gain reads back exactly and shows "-Inf", the same text the typed
    // "-96" produced above.
    plugin->setParameter(trim, 0.0f);
    EXPECT_FLOAT_EQ(plugin->getParameter(trim), 0.0f);
    EXPECT_EQ(plugin->paramDisplay(trim), "-Inf");
}

TEST(PluginParameters, OutOfRangeHostValuesStayInRange)
{
    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    plugin->open();
    const int target = plugin->findParam("Target LUFS");
    // The values include ones above 1 and below 0, both infinities and NaN. std::stod throws on
    // text with no leading number, so a non-numeric display also fails the test.
    for (float value : { 1e30f, -1e30f, 2.0f, -1.0f, INFINITY, -INFINITY, NAN })
    {
        SCOPED_TRACE(value);
        plugin->setParameter(target, value);
        const std::string text = plugin->paramDisplay(target);
        const double raw = std::stod(text);
        // The displayed Target LUFS must stay within -48 to 0.
        EXPECT_GE(raw, -48.0);
        EXPECT_LE(raw, 0.0);
    }
    // Indices the plug-in does not have are ignored.
    plugin->setParameter(40, 0.5f);
    // Indices 40 and 1000 lie past the 40 parameters; the test only requires that setting them
    // returns normally.
    plugin->setParameter(1000, 0.5f);
    // An out-of-range index shows an empty text.
    EXPECT_EQ(plugin->paramDisplay(40), "");
}

// Hosts load, scan and unload plug-ins many times in one process; every
// cycle must release what it took (checked by the sanitizer builds).
TEST(PluginLifecycle, LoadsAndClosesRepeatedly)
{
    // There are 100 rounds. The unique_ptr is destroyed at the end of each iteration, so every
    // round unloads what it loaded before the next load.
    for (int round = 0; round < 100; ++round)
    {
        SCOPED_TRACE(round);
        auto plugin = loadPlugin();
        ASSERT_NE(plugin, nullptr);
        plugin->open();
        // Sample rate and block size are set before activation. Deactivation at the end comes
        // before the plug-in is destroyed.
        plugin->setSampleRate(48000.0);
        plugin->setBlockSize(256);
        plugin->setActive(true);
        processSilence(*plugin, 4, 256);
        plugin->setActive(false);
    }
}
