// The block the host keeps with its project: its exact form, the round trip,
// and that a block that does not match changes nothing.
#include "StateTestSupport.h"

#include "KRTAudioProcessor.h"
#include "TLM0029ParameterConversions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <regex>
#include <string>
#include <thread>

using namespace StateTest;

namespace
{
// The XML declaration that the saved text starts with. Its trailing space is part of the exact
// form, because the root element follows straight after it in the expected text.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

// Builds the lock flags JSON as it appears inside the saved attribute: each quote is escaped as
// &quot; and all 40 flags are false. The keys run in text order ("0", "1", "10" … "19", "2", "20"
// …), not numeric order, because that is the order the saved text carries them in.
std::string allLocksFalse()
{
    std::string json = "{";
    // A comma is added only once the text holds more than its opening brace, so the first member
    // has none.
    for (const char* key : { "0", "1", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "2",
                             "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "3", "30", "31",
                             "32", "33", "34", "35", "36", "37", "38", "39", "4", "5", "6", "7", "8", "9" })
        json += std::string (json.size() > 1 ? "," : "") + "&quot;" + key + "&quot;:false";
    return json + "}";
}

// Moves every parameter away from its default, with "Left/Right Link" off so
// that the right channel takes its own values.
void setDistinctValues (KRTAudioProcessor& processor)
{
    // 37 and 100 share no factor, so (i * 37 + 11) % 100 is different for every i from 0 to 39.
    // For example, i = 0 gives 0.11, i = 1 gives 0.48 and i = 2 gives 0.85. Index 16 is forced to
    // 0 instead.
    for (int i = 0; i < 40; ++i)
        setParameter (processor, i, i == 16 ? 0.0f : (float) ((i * 37 + 11) % 100) / 100.0f);
}

std::string replaceAll (std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text. A replacement that itself contains `from`, such
    // as "<?x?>text<PluginState" for "<PluginState", is therefore not matched again, and the loop
    // ends.
    for (auto at = text.find (from); at != std::string::npos; at = text.find (from, at + to.size()))
        text.replace (at, from.size(), to);
    return text;
}

// A complete saved text with one attribute's value replaced.
std::string withAttribute (const std::string& text, int index, const std::string& value)
{
    // The "=\"" after the index keeps " _1" from matching " _10" to " _19". The attribute must be
    // present in the text.
    const std::string name = " _" + std::to_string (index) + "=\"";
    const auto start = text.find (name) + name.size();
    // Keeps everything up to and including the opening quote and everything from the closing quote
    // on, so only the value between them changes.
    return text.substr (0, start) + value + text.substr (text.find ('"', start));
}
} // namespace

TEST (SavedState, FreshSaveIsExact)
{
    KRTAudioProcessor processor;
    const auto bytes = save (processor);

    ASSERT_GT (bytes.size(), 9u);
    // The block is a fixed four-byte header, then a 32-bit little-endian length, then the text,
    // then one 0 byte.
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The top byte is widened to unsigned before the shift, so a value of 0x80 or more cannot land
    // in the sign bit of an int.
    const std::uint32_t length = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | (std::uint32_t) bytes[7] << 24;
    // The length counts only the text. The nine other bytes are the four-byte header, the
    // four-byte length field and the final 0, so a 300-byte block carries 291.
    EXPECT_EQ (length, bytes.size() - 9);
    EXPECT_EQ (bytes.back(), 0);

    // Root attributes _0 to _39 in order, each the parameter's value.
    std::string expected = kDeclaration + "<MYPLUGINSETTINGS";
    const std::string text = textOf (bytes);
    // Captures the index and the value text of each _N attribute, in the order they appear.
    const std::regex number ("_(\\d+)=\"([^\"]*)\"");
    auto match = std::sregex_iterator (text.begin(), text.end(), number);
    for (int i = 0; i < 40; ++i, ++match)
    {
        // Stops the test here if there are fewer than 40 matches, before the iterator is
        // dereferenced.
        ASSERT_NE (match, std::sregex_iterator());
        EXPECT_EQ ((*match)[1], std::to_string (i));
        // The text is parsed as a double and narrowed back to float, so exact equality holds
        // whenever the written digits round to the stored value.
        EXPECT_EQ ((float) std::stod ((*match)[2]), valueOf (processor, i)) << "parameter " << i;
        // The expected text reuses the digits that were written. This test fixes the layout;
        // ValuesAreWrittenWithTheDigitsTheyCarry checks particular digits.
        expected += " _" + std::to_string (i) + "=\"" + (*match)[2].str() + "\"";
    }
    expected += "><PluginState LastPresetRecorded=\"\" AdvancedPaneIsOpen=\"0\" InstantiationVersion=\"3.9.4\" "
                "ParameterLockStates=\""
              + allLocksFalse() + "\"/></MYPLUGINSETTINGS>";
    // Comparing the whole string also fixes the attribute order, the space after the declaration,
    // the child's attribute order and its self-closing form.
    EXPECT_EQ (text, expected);

    // "Master On/Off" is on and whole numbers keep one decimal.
    EXPECT_NE (text.find (" _0=\"1.0\""), std::string::npos);
    // Read back through the element, so the quotes here are plain characters rather than &quot;.
    const auto lockText = processor.pluginState.getElement()->getStringAttribute ("ParameterLockStates");
    // Worked length: ten one-digit keys written as "0":false take 9 characters each (90), and
    // thirty two-digit keys take 10 each (300). Adding 39 commas and 2 braces gives 431.
    EXPECT_EQ (lockText.length(), 431);
}

TEST (SavedState, ValuesAreWrittenWithTheDigitsTheyCarry)
{
    KRTAudioProcessor processor;
    // 0.5 is exactly representable, so its text is the short form.
    setParameter (processor, 10, 0.5f);  // Measurement Window: 0, 0.5, 1
    const auto text = textOf (save (processor));
    EXPECT_NE (text.find (" _10=\"0.5\""), std::string::npos);

    // A value of 0.2 in single precision keeps the digits of its widening.
    setParameter (processor, 35, 0.2f);  // Level Match Offset: -14.4 dB
    // Confirms the parameter kept 0.2f exactly, so the text below comes from that float and not
    // from a snapped value.
    ASSERT_EQ (valueOf (processor, 35), 0.2f);
    // 0.2f widened to double is 0.20000000298023224. The saved text carries the digits of that
    // widening, not the shorter "0.2" that would also read back as 0.2f.
    EXPECT_NE (textOf (save (processor)).find (" _35=\"0.2000000029802322\""), std::string::npos);
}

TEST (SavedState, SaveLoadSaveGivesTheSameBytes)
{
    KRTAudioProcessor original;
    setDistinctValues (original);
    // Three set flags make the lock text differ from the all-false form, so it must survive the
    // round trip.
    std::array<bool, 40> locks {};
    locks[7] = locks[24] = locks[39] = true;
    original.pluginState.setParameterLockStates (locks);
    // The preset text holds a quote, an ampersand, angle brackets, a caret, a backtick and a
    // two-byte UTF-8 letter, and each of these has to be escaped when written.
    original.pluginState.setLastPresetRecorded (juce::String::fromUTF8 ("7f3c\"&<>^`\xc3\xa9-uuid"));
    original.pluginState.setAttribute ("AdvancedPaneIsOpen", "1");
    const auto saved = save (original);

    KRTAudioProcessor restored;
    // Counting starts here, so only announcements made by the load are included.
    ChangeCounter counter (restored);
    load (restored, saved);
    // The load announces each of the 40 parameters once.
    EXPECT_EQ (counter.changes, 40);
    EXPECT_EQ (valuesOf (restored), valuesOf (original));
    // Saving the restored processor gives the same bytes, so nothing was lost or reformatted on
    // the way through.
    EXPECT_EQ (save (restored), saved);
    EXPECT_EQ (restored.pluginState.getParameterLockStates(), original.pluginState.getParameterLockStates());
    EXPECT_TRUE (restored.pluginState.getElement()->getBoolAttribute ("AdvancedPaneIsOpen"));
    EXPECT_EQ (restored.pluginState.getElement()->getStringAttribute ("LastPresetRecorded"),
               juce::String::fromUTF8 ("7f3c\"&<>^`\xc3\xa9-uuid"));

    // The framework's escaping of texts.
    EXPECT_NE (textOf (saved).find ("LastPresetRecorded=\"7f3c&quot;&amp;&lt;&gt;&#94;&#96;&#233;-uuid\""),
               std::string::npos);
}

TEST (SavedState, BlocksThatDoNotMatchChangeNothing)
{
    KRTAudioProcessor source;
    setDistinctValues (source);
    const auto good = textOf (save (source));

    // Overwrites the length field of an otherwise valid block with `length` in little-endian
    // order. The cast to unsigned makes -5 arrive as 0xFFFFFFFB.
    auto withLength = [&] (std::int32_t length) {
        auto bytes = blockOf (good);
        for (int b = 0; b < 4; ++b)
            bytes[4 + (std::size_t) b] = (std::uint8_t) ((std::uint32_t) length >> (8 * b));
        return bytes;
    };
    // A document type declaration that defines an entity. In the "document type" case it is placed
    // between the XML declaration and the root.
    const std::string doctype = "<!DOCTYPE MYPLUGINSETTINGS [<!ENTITY a \"0.5\">]>";
    // Copies the valid text up to the root's closing tag and nests 300 <a> elements inside it. The
    // elements are closed again, so only the depth is wrong.
    std::string deep = good.substr (0, good.find ("</MYPLUGINSETTINGS>"));
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    for (int i = 0; i < 300; ++i)
        deep += "</a>";
    deep += "</MYPLUGINSETTINGS>";

    // Each case is a block that must leave the processor untouched. The cases cover damaged
    // framing, text that is not XML or has another root, a document type, deep nesting, an
    // instruction, an attribute of 1,048,576 characters, and ill-formed UTF-8.
    const struct
    {
        const char* name;
        Bytes bytes;
    } cases[] = {
        { "empty", {} },
        { "eight bytes", [&] { auto b = blockOf (good); b.resize (8); return b; }() },
        { "wrong magic", [&] { auto b = blockOf (good); b[3] = 0x22; return b; }() },
        { "length 0", withLength (0) },
        { "negative length", withLength (-5) },
        { "first text byte 0", [&] { auto b = blockOf (good); b[8] = 0; return b; }() },
        { "not XML", blockOf ("MYPLUGINSETTINGS _0=0.5") },
        { "other root", blockOf (replaceAll (good, "MYPLUGINSETTINGS", "OTHERSETTINGS")) },
        { "document type", blockOf (kDeclaration + doctype + good.substr (kDeclaration.size())) },
        { "too deep", blockOf (deep) },
        { "instruction in content", blockOf (replaceAll (good, "<PluginState", "<?x?>text<PluginState")) },
        { "too long", blockOf (replaceAll (good, "LastPresetRecorded=\"\"",
                                           "LastPresetRecorded=\"" + std::string (1 << 20, 'x') + "\"")) },
        { "not UTF-8", blockOf (replaceAll (good, "LastPresetRecorded=\"\"", "LastPresetRecorded=\"\xff\xfe\"")) },
        { "truncated UTF-8", [&] { auto b = blockOf (good.substr (0, 100) + "\xf0"); b.pop_back(); return b; }() },
        // Ill-formed UTF-8 that the framework's own check may let through: an
        // overlong NUL once made a string copy write past its buffer.
        { "overlong NUL", blockOf (replaceAll (good, "LastPresetRecorded=\"\"", "LastPresetRecorded=\"a\xc0\x80" "b\"")) },
        { "overlong three-byte NUL", blockOf (replaceAll (good, "LastPresetRecorded=\"\"", "LastPresetRecorded=\"\xe0\x80\x80\"")) },
        { "surrogate", blockOf (replaceAll (good, "LastPresetRecorded=\"\"", "LastPresetRecorded=\"\xed\xa0\x80\"")) },
        { "above U+10FFFF", blockOf (replaceAll (good, "LastPresetRecorded=\"\"", "LastPresetRecorded=\"\xf4\x90\x80\x80\"")) },
    };

    for (const auto& c : cases)
    {
        KRTAudioProcessor processor;
        // A non-default parameter and preset text, so a load that reset anything to defaults would
        // show in the comparison below.
        setParameter (processor, 9, 0.25f);
        processor.pluginState.setLastPresetRecorded ("current");
        const auto before = save (processor);

        // Exactly the bytes of the case, so that reading past them is caught.
        std::unique_ptr<std::uint8_t[]> exact (new std::uint8_t[c.bytes.size() + 1]);
        std::copy (c.bytes.begin(), c.bytes.end(), exact.get());
        ChangeCounter counter (processor);
        // The empty case passes nullptr with size 0.
        processor.setStateInformation (c.bytes.empty() ? nullptr : exact.get(), (int) c.bytes.size());
        // No announcement and a byte-identical save together show that neither the parameters nor
        // the plug-in state moved.
        EXPECT_EQ (counter.changes, 0) << c.name;
        EXPECT_EQ (save (processor), before) << c.name;
    }
}

TEST (SavedState, LongerLengthFieldReadsTheBytesPresent)
{
    KRTAudioProcessor source;
    setDistinctValues (source);
    auto bytes = save (source);
    // Setting the top length byte to 0x7f makes the field claim at least 2,130,706,432 bytes, far
    // more than the block holds.
    bytes[7] = 0x7f;

    KRTAudioProcessor processor;
    load (processor, bytes);
    // All values still load, so the reader takes the text that is present rather than rejecting
    // the block.
    EXPECT_EQ (valuesOf (processor), valuesOf (source));
}

TEST (SavedState, TagsDifferingInCaseAreAcceptedAndKept)
{
    KRTAudioProcessor source;
    setDistinctValues (source);
    // The root tag changes case in both its opening and closing tags.
    auto text = replaceAll (textOf (save (source)), "MYPLUGINSETTINGS", "MyPluginSettings");
    // Only the child's opening tag is changed; the child is self-closing, so it has no closing
    // tag.
    text = replaceAll (text, "<PluginState", "<pluginstate");

    KRTAudioProcessor processor;
    load (processor, blockOf (text));
    EXPECT_EQ (valuesOf (processor), valuesOf (source));
    // The child is kept with the spelling it was loaded under.
    EXPECT_NE (textOf (save (processor)).find ("<pluginstate LastPresetRecorded"), std::string::npos);
}

TEST (SavedState, StateChildIsTakenWholeOrLeftAlone)
{
    KRTAudioProcessor source;
    const auto good = textOf (save (source));

    {
        // Unknown state attributes survive; unknown root attributes do not; a
        // missing version reads as the first version that saved one.
        auto text = replaceAll (good, " InstantiationVersion=\"3.9.4\"", " Future=\"kept\"");
        // _40 is one past the last parameter index and `extra` is unknown; both sit on the root.
        text = replaceAll (text, "<MYPLUGINSETTINGS ", "<MYPLUGINSETTINGS _40=\"1.0\" extra=\"x\" ");
        KRTAudioProcessor processor;
        load (processor, blockOf (text));
        const auto saved = textOf (save (processor));
        EXPECT_NE (saved.find ("Future=\"kept\""), std::string::npos);
        // With the version removed, the saved state gains 3.6.4.
        EXPECT_NE (saved.find ("InstantiationVersion=\"3.6.4\""), std::string::npos);
        EXPECT_EQ (saved.find ("extra="), std::string::npos);
        EXPECT_EQ (saved.find ("_40="), std::string::npos);
    }
    {
        // Children stay; text inside the state is dropped, since the
        // framework's one-line writer crashes on an element that follows text
        // and has children.
        KRTAudioProcessor processor;
        // Puts text before and inside a nested child of the state element.
        load (processor, blockOf (replaceAll (good, "\"/></MYPLUGINSETTINGS>",
                                              "\">text<a x=\"1\">more<b/></a></PluginState></MYPLUGINSETTINGS>")));
        const auto saved = save (processor);
        // The saved form keeps <a> with its attribute and its own child <b/>, but neither text
        // run.
        EXPECT_NE (textOf (saved).find ("\"><a x=\"1\"><b/></a></PluginState>"), std::string::npos);
        KRTAudioProcessor again;
        load (again, saved);
        // A second round trip gives the same bytes, so the dropped text does not come back in
        // another form.
        EXPECT_EQ (save (again), saved);
    }
    {
        KRTAudioProcessor processor;
        // An empty version is treated like a missing one.
        load (processor, blockOf (replaceAll (good, "InstantiationVersion=\"3.9.4\"", "InstantiationVersion=\"\"")));
        EXPECT_EQ (processor.pluginState.getElement()->getStringAttribute ("InstantiationVersion"), "3.6.4");
    }
    {
        // Without a state child the parameters still load and the state stays.
        auto text = good.substr (0, good.find ("<PluginState")) + "</MYPLUGINSETTINGS>";
        // The root is cut before the state child, and _9 is set to 0.25.
        text = withAttribute (text, 9, "0.25");
        KRTAudioProcessor processor;
        processor.pluginState.setLastPresetRecorded ("mine");
        load (processor, blockOf (text));
        KRTAudioProcessor reference;
        setParameter (reference, 9, 0.25f);
        // Compared against a reference processor set the same way, so any adjustment of 0.25 by
        // the parameter applies to both sides.
        EXPECT_EQ (valueOf (processor, 9), valueOf (reference, 9));
        EXPECT_EQ (processor.pluginState.getElement()->getStringAttribute ("LastPresetRecorded"), "mine");
    }
    {
        // A state without lock flags saves back without them and reads all false.
        KRTAudioProcessor processor;
        std::array<bool, 40> locks {};
        // A flag is set before the load, so reading all false afterwards shows the old flags were
        // replaced rather than kept.
        locks[3] = true;
        processor.pluginState.setParameterLockStates (locks);
        const auto from = good.find (" ParameterLockStates");
        // Cuts from the space before the attribute name up to its closing quote. The +1 skips that
        // quote, so "/>" stays.
        load (processor, blockOf (good.substr (0, from) + good.substr (good.find ("\"/>", from) + 1)));
        EXPECT_EQ (textOf (save (processor)).find ("ParameterLockStates"), std::string::npos);
        // Missing lock flags read as all false.
        EXPECT_EQ (processor.pluginState.getParameterLockStates(), (std::array<bool, 40> {}));
    }
}

TEST (SavedState, AttributeThatIsNoFiniteNumberKeepsTheCurrentValue)
{
    KRTAudioProcessor source;
    const auto good = textOf (save (source));

    // Each case writes its text into both _9 and _0. `kept` marks texts that are not a finite
    // number, such as overflow ("1e999") or trailing characters ("0.5abc"). Numeric texts are
    // clamped into 0 to 1: "2.5" gives 1, while "-1" and "1e-300" give 0. Surrounding spaces and a
    // leading plus are accepted.
    const struct
    {
        const char* text;
        bool kept;        // the current value stays
        float expected;   // otherwise
    } cases[] = {
        { "", true, 0 },      { "abc", true, 0 },   { "nan", true, 0 },    { "inf", true, 0 },
        { "-inf", true, 0 },  { "1e999", true, 0 }, { "0.5abc", true, 0 }, { "-", true, 0 }, { "1e80881130188", true, 0 },
        { ".", true, 0 },     { "0.25", false, 0.25f }, { " 0.75 ", false, 0.75f }, { "2.5", false, 1.0f },
        { "-1", false, 0.0f }, { "1e-300", false, 0.0f }, { "+0.25", false, 0.25f }, { ".75", false, 0.75f },
    };
    for (const auto& c : cases)
    {
        KRTAudioProcessor processor;
        setParameter (processor, 9, 0.5f);
        // Read back after setting, because the stored value need not be exactly 0.5.
        const float trim = valueOf (processor, 9);
        const float master = valueOf (processor, 0);
        // The same text goes into _0 as well, so a second parameter is checked.
        auto text = withAttribute (withAttribute (good, 9, c.text), 0, c.text);
        ChangeCounter counter (processor);
        load (processor, blockOf (text));

        // All 40 parameters are announced, even when a value is kept.
        EXPECT_EQ (counter.changes, 40) << c.text;
        if (c.kept)
        {
            EXPECT_EQ (valueOf (processor, 9), trim) << "Trim Gain, text '" << c.text << "'";
            EXPECT_EQ (valueOf (processor, 0), master) << "Master On/Off, text '" << c.text << "'";
        }
        else
        {
            // The expected value goes through a reference processor, so any adjustment by the
            // parameter matches.
            KRTAudioProcessor reference;
            setParameter (reference, 9, c.expected);
            EXPECT_EQ (valueOf (processor, 9), valueOf (reference, 9)) << c.text;
        }
    }
}

TEST (SavedState, MissingAttributeIsAnnouncedWithTheCurrentValue)
{
    KRTAudioProcessor source;
    const auto good = textOf (save (source));
    const auto at = good.find (" _7=");
    // Removes " _7=\"...\"". The inner find gives the opening quote, the outer one the closing
    // quote, and the +1 drops that quote too.
    const auto text = good.substr (0, at) + good.substr (good.find ('"', good.find ('"', at) + 1) + 1);

    KRTAudioProcessor processor;
    // A non-default current value, so an announcement of the default could not pass.
    setParameter (processor, 7, 0.75f);

    // Records every value announced for parameter 7.
    struct Recorder : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            if (index == 7)
                seen.push_back (value);
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::vector<float> seen;
    } recorder;
    processor.addListener (&recorder);
    load (processor, blockOf (text));
    processor.removeListener (&recorder);

    // Exactly one announcement, carrying the current 0.75.
    EXPECT_EQ (recorder.seen, std::vector<float> { 0.75f });
    EXPECT_EQ (valueOf (processor, 7), 0.75f);
}

TEST (LockStates, ReadingStopsAtTheFirstBadMemberAndGroupsSpread)
{
    // Each case gives raw lock JSON and the flags that must read as set. A member whose value is
    // not a boolean stops reading, so "3":true after "2":1 is not set. Text that is not a complete
    // object sets nothing. In the first case, flags 0 and 1 also set 2.
    const struct
    {
        const char* json;
        std::vector<int> set;
    } cases[] = {
        { R"({"0":true,"1":true})", { 0, 1, 2 } },
        { R"({"0":false,"1":false,"10":false,"11":false,"12":false,"13":true})", {} },
        { R"({"0":true,"1":false,"2":1,"3":true})", { 0 } },
        { R"([true,true])", {} },
        { R"({"0":true,)", {} },
        { R"(not json)", {} },
        { "", {} },
    };
    for (const auto& c : cases)
    {
        KRTAudioProcessor processor;
        // The attribute is set with plain quotes, as it reads from the element, and the getter
        // interprets it.
        processor.pluginState.setAttribute ("ParameterLockStates", c.json);
        std::array<bool, 40> expected {};
        for (int i : c.set)
            expected[(std::size_t) i] = true;
        EXPECT_EQ (processor.pluginState.getParameterLockStates(), expected) << c.json;
    }
}

TEST (LockStates, OneSetFlagSpreadsAlongItsGroup)
{
    // source -> flags set afterwards (the source included)
    const std::vector<std::pair<int, std::vector<int>>> cases = {
        { 1, { 1, 2 } },   { 2, { 1, 2 } },   { 3, { 1, 3 } },   { 4, { 1, 4 } },
        { 12, { 12, 13 } }, { 13, { 12, 13 } }, { 14, { 12, 14 } },
        { 27, { 27, 28 } }, { 28, { 27, 28 } }, { 5, { 5 } },     { 10, { 10 } },
    };
    // From the table: flags 1 and 2 set each other, while 3 and 4 each set 1 but not 2. The same
    // pattern holds for 12, 13 and 14. Flags 27 and 28 set each other, and 5 and 10 stand alone.
    for (const auto& [source, set] : cases)
    {
        KRTAudioProcessor processor;
        std::array<bool, 40> flags {};
        flags[(std::size_t) source] = true;
        processor.pluginState.setParameterLockStates (flags);
        std::array<bool, 40> expected {};
        for (int i : set)
            expected[(std::size_t) i] = true;
        EXPECT_EQ (processor.pluginState.getParameterLockStates(), expected) << "source " << source;
    }
}

// The host saves on its own thread while the message thread changes the
// plug-in state: every saved block is whole and loads.
TEST (SavedState, SavingWhileTheStateChangesGivesWholeBlocks)
{
    KRTAudioProcessor processor;
    std::atomic<bool> done { false };
    // The editor thread only touches pluginState, while this thread saves and reloads. Toggling
    // one flag per pass moves the lock text between its all-true and all-false lengths.
    std::thread editor ([&] {
        std::array<bool, 40> flags {};
        for (int n = 0; n < 2000; ++n)
        {
            flags[(std::size_t) (n % 40)] = ! flags[(std::size_t) (n % 40)];
            processor.pluginState.setParameterLockStates (flags);
            processor.pluginState.setLastPresetRecorded (juce::String (n));
            processor.pluginState.setAttribute ("AdvancedPaneIsOpen", juce::String (n % 2));
        }
        done = true;
    });

    int blocks = 0;
    // At least one block is saved, even if the editor finishes first.
    while (! done || blocks == 0)
    {
        const auto bytes = save (processor);
        KRTAudioProcessor other;
        // A fresh processor with a marker preset for each block, so a block that did not load is
        // caught.
        other.pluginState.setLastPresetRecorded ("unloaded");
        load (other, bytes);
        ASSERT_NE (other.pluginState.getElement()->getStringAttribute ("LastPresetRecorded"), "unloaded");
        const auto locks = other.pluginState.getElement()->getStringAttribute ("ParameterLockStates");
        // The bounds are the all-true and all-false lengths. "0":true is 8 characters and
        // "10":true is 9, so 80 + 270 + 39 commas + 2 braces = 391. Each false adds one character,
        // giving 431.
        ASSERT_TRUE (locks.startsWith ("{") && locks.endsWith ("}") && locks.length() >= 391 && locks.length() <= 431)
            << locks;
        ++blocks;
    }
    // Joined before the final check, so the editor's last write has finished.
    editor.join();

    // No change was lost.
    EXPECT_EQ (processor.pluginState.getElement()->getStringAttribute ("LastPresetRecorded"), "1999");
}
