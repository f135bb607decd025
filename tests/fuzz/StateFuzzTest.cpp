// A bounded, seeded fuzz run of setStateInformation: saved blocks mutated in
// many ways, and random blocks. None may crash the plug-in or leave it in a
// state other than the one it had or a valid one. Set TLM_FUZZ_SEED to replay
// a run; the seed is printed.
#include "StateFuzzCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

Bytes savedBlock (KRTAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return Bytes (data, data + block.getSize());
}

// Saved blocks of a fresh plug-in and of one with every value, the lock
// flags and the plug-in state changed.
std::vector<Bytes> baseBlocks()
{
    KRTAudioProcessor fresh;
    KRTAudioProcessor edited;
    for (int i = 0; i < 40; ++i)
        edited.parameters[(std::size_t) i]->setValueNotifyingHost ((float) ((i * 53 + 5) % 100) / 100.0f);
    std::array<bool, 40> locks {};
    locks[1] = locks[13] = locks[30] = true;
    edited.pluginState.setParameterLockStates (locks);
    edited.pluginState.setLastPresetRecorded ("3e0f8a2c-1b4d-4c5e-9f60-7a8b9c0d1e2f");
    return { savedBlock (fresh), savedBlock (edited) };
}

// Texts that parsers and number readers find hard.
const std::vector<std::string> kTokens = {
    "nan", "inf", "-inf", "1e999", "-1e999", "1e-999", "-0", "0x10", "", " ", "abc", "0.5abc", "\"",
    "'", "&", "&amp;", "&#0;", "&#x110000;", "&#xFFFFFFFF;", "&#-1;", "&unknown;", "<", ">", "/>", "<a>",
    "</a>", "<a/>", "x<a><b/></a>", "<!--", "-->", "<![CDATA[x]]>", "<?pi?>", "<?pi?>text", "<!DOCTYPE a [<!ENTITY e \"ee\">]>", "&e;",
    "\xf0", "\xc3", "\xff\xfe", "\xed\xa0\x80", "_0=\"0.5\"", "_39=\"1\"", "PluginState", "pluginstate",
    "MYPLUGINSETTINGS", "ParameterLockStates=\"{}\"", "ParameterLockStates=\"[1,2]\"",
    "InstantiationVersion=\"\"", "{&quot;0&quot;:true}", "\n", "\t", std::string (1, '\0'),
};

class Mutator
{
public:
    explicit Mutator (std::uint64_t seed) : random (seed) {}

    std::size_t below (std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t> (0, n - 1) (random); }

    std::uint8_t byte()
    {
        // Mostly printable text, sometimes any byte.
        return below (4) == 0 ? (std::uint8_t) below (256) : (std::uint8_t) (32 + below (95));
    }

    void mutate (Bytes& b)
    {
        switch (below (9))
        {
            case 0: // flip one bit
                if (! b.empty())
                    b[below (b.size())] ^= (std::uint8_t) (1u << below (8));
                break;
            case 1: // replace bytes
                for (std::size_t n = 1 + below (8); n > 0 && ! b.empty(); --n)
                    b[below (b.size())] = byte();
                break;
            case 2: // insert bytes
            {
                Bytes inserted (1 + below (16));
                for (auto& c : inserted)
                    c = byte();
                b.insert (b.begin() + (std::ptrdiff_t) below (b.size() + 1), inserted.begin(), inserted.end());
                break;
            }
            case 3: // delete a range
            {
                const auto from = below (b.size() + 1);
                const auto count = std::min (b.size() - from, 1 + below (32));
                b.erase (b.begin() + (std::ptrdiff_t) from, b.begin() + (std::ptrdiff_t) (from + count));
                break;
            }
            case 4: // truncate
                b.resize (below (b.size() + 1));
                break;
            case 5: // duplicate a range
            {
                const auto from = below (b.size() + 1);
                const auto count = std::min (b.size() - from, 1 + below (64));
                const Bytes copy (b.begin() + (std::ptrdiff_t) from, b.begin() + (std::ptrdiff_t) (from + count));
                b.insert (b.begin() + (std::ptrdiff_t) below (b.size() + 1), copy.begin(), copy.end());
                break;
            }
            case 6: // another length field
            {
                if (b.size() < 8)
                    break;
                const std::uint32_t lengths[] = { 0u, 1u, 0xffffffffu, 0x80000000u, 0x7fffffffu,
                                                  (std::uint32_t) b.size(), (std::uint32_t) below (4096) };
                const auto length = lengths[below (std::size (lengths))];
                for (int k = 0; k < 4; ++k)
                    b[4 + (std::size_t) k] = (std::uint8_t) (length >> (8 * k));
                break;
            }
            case 7: // splice a hard token anywhere
            {
                const auto& token = kTokens[below (kTokens.size())];
                b.insert (b.begin() + (std::ptrdiff_t) below (b.size() + 1), token.begin(), token.end());
                break;
            }
            default: // replace an attribute value by a hard token
            {
                const std::string text (b.begin(), b.end());
                auto start = text.find ("=\"", below (text.size() + 1));
                if (start == std::string::npos)
                    break;
                start += 2;
                const auto end = text.find ('"', start);
                if (end == std::string::npos)
                    break;
                const auto& token = kTokens[below (kTokens.size())];
                b.erase (b.begin() + (std::ptrdiff_t) start, b.begin() + (std::ptrdiff_t) end);
                b.insert (b.begin() + (std::ptrdiff_t) start, token.begin(), token.end());
                break;
            }
        }
    }

    Bytes randomBlock()
    {
        Bytes b (below (3000));
        for (auto& c : b)
            c = byte();
        // Usually with the right magic, so that the text is read at all.
        if (b.size() >= 8 && below (4) != 0)
        {
            const std::uint8_t magic[] = { 0x56, 0x43, 0x32, 0x21 };
            std::copy (magic, magic + 4, b.begin());
            const auto length = (std::uint32_t) (b.size() - 8);
            for (int k = 0; k < 4; ++k)
                b[4 + (std::size_t) k] = (std::uint8_t) (length >> (8 * k));
        }
        return b;
    }

private:
    std::mt19937_64 random;
};

std::uint64_t seedOfRun()
{
    if (const char* text = std::getenv ("TLM_FUZZ_SEED"))
        return std::strtoull (text, nullptr, 0);
    return std::random_device {}() * 0x100000000ull + std::random_device {}();
}
} // namespace

TEST (StateFuzz, MutatedAndRandomBlocksLeaveAValidState)
{
    const auto seed = seedOfRun();
    std::cout << "state fuzz seed: " << seed << " (TLM_FUZZ_SEED=" << seed << " replays this run)" << std::endl;
    RecordProperty ("seed", std::to_string (seed));

    Mutator mutator (seed);
    const auto bases = baseBlocks();
    KRTAudioProcessor processor;
    KRTAudioProcessor checker;

    constexpr int kRuns = 3000;
    int changed = 0;
    for (int run = 0; run < kRuns; ++run)
    {
        Bytes block;
        if (run % 5 == 4)
        {
            block = mutator.randomBlock();
        }
        else
        {
            block = bases[mutator.below (bases.size())];
            for (auto n = 1 + mutator.below (4); n > 0; --n)
                mutator.mutate (block);
        }

        const auto before = savedBlock (processor);
        // Exactly the bytes of the block, so that reading past them is caught.
        std::unique_ptr<std::uint8_t[]> exact (new std::uint8_t[block.size() + 1]);
        std::copy (block.begin(), block.end(), exact.get());
        const auto problem = checkStateBlob (processor, checker, block.empty() ? nullptr : exact.get(), block.size());
        ASSERT_EQ (problem, "") << "run " << run << " of seed " << seed;
        changed += savedBlock (processor) != before ? 1 : 0;
    }

    // The mutations are mild enough that many blocks still load.
    EXPECT_GT (changed, kRuns / 20) << "seed " << seed;
}
