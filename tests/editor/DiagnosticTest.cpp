// The diagnostics report from fixture machines, its formatting rules, the
// preference-store self-test, and the diagnostics menu's row: size, clicks,
// the meter, and its pictures in both themes at scales 1 and 2.
#include "KRTAudioProcessorEditor.h"
#include "KRTDiagnostic.h"
#include "KRTEditorMenus.h"
#include "KRTLookAndFeelWrapper.h"
#include "KRTPopupMenu.h"

#include "ConfigFolder.h"
#include "../ui/UiPictures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace fs = std::filesystem;

namespace
{
std::string machine (const std::string& name)
{
    // The fixture directories stand in as system roots, so machine details come from files rather
    // than the running machine.
    return std::string (TLM_SYSINFO_FIXTURES) + "/" + name;
}

std::string readFile (const std::string& path)
{
    // If the file cannot be opened, the result is empty, and the caller's find then fails.
    std::ifstream in (path);
    return std::string (std::istreambuf_iterator<char> (in), {});
}

// Members are built in declaration order. The GUI initialiser comes first and goes last, and the
// ConfigFolder points XDG_CONFIG_HOME at a private folder for the whole case.
class Diagnostic : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    ConfigFolder config;
    std::shared_ptr<KRTAudioProcessor::CPUUsage> cpu = std::make_shared<KRTAudioProcessor::CPUUsage>();
    TLMSketch::AudioParams audio;

    // These settings give "Channels: 1 -> 2", "Sample Rate: 44.1 kHz", "Max Buffer Size: 512" and
    // "Latency: 64" in the report.
    Diagnostic()
    {
        audio.blockSize = 512;
        audio.sampleRate = 44100.0;
        audio.numInputs = 1;
        audio.numOutputs = 2;
        audio.latency = 64;
    }

    // prefs defaults to null. systemRoot points at the "two-socket" fixture, and the preset URL
    // comes from a lambda rather than a stored string.
    KRTDiagnostic::Sources sources (const KRTUserPrefs* prefs = nullptr)
    {
        KRTDiagnostic::Sources s;
        s.wrapperType = juce::AudioProcessor::wrapperType_VST;
        s.audioSettings = &audio;
        s.scale = 2.0f;
        s.factoryPresets = 31;
        s.userPresets = 2;
        s.prefs = prefs;
        s.presetURL = [] { return juce::String ("https://example.invalid/3.9.4?tl=-14"); };
        s.host = "REAPER";
        s.systemRoot = machine ("two-socket");
        return s;
    }
};

// These are the keys the menu form must leave out.
const char* const kMachineKeys[] = { "daw", "setting", "model", "os", "processor", "cores", "preferences" };
} // namespace

TEST_F (Diagnostic, MenuFormHasTenLinesAndNothingOfTheMachine)
{
    // A figure of -1 is shown as "Loading...".
    cpu->figure = -1.0f;
    // With true (the menu form), gatherInfo's map must hold none of kMachineKeys.
    const auto info = KRTDiagnostic::gatherInfo (sources(), true);
    for (const char* key : kMachineKeys)
        EXPECT_EQ (info.count (key), 0u) << key;

    const auto lines = KRTDiagnostic::getInfo (info, cpu, true);
    const juce::StringArray expected {
        "# Quarvel Info",     "Architecture: x86_64", "Build: v15033i",        "Channels: 1 -> 2",
        "DSP Usage: Loading...", "Format: VST",       "Latency: 64",           "Max Buffer Size: 512",
        "Version: 3.9.4",     "Click to Copy to Clipboard",
    };
    EXPECT_EQ (lines, expected);
}

TEST_F (Diagnostic, FullFormOfATwoSocketMachine)
{
    KRTUserPrefs prefs;
    cpu->figure = 12.34f;
    // With false (the full form), the map carries the machine, preference and self-test keys.
    const auto info = KRTDiagnostic::gatherInfo (sources (&prefs), false);
    const auto lines = KRTDiagnostic::getInfo (info, cpu, false);
    ASSERT_EQ (lines.size(), 25);

    // The preferences arrive as a single line of the list, ending in its own newline. The GPU
    // Acceleration text is read from prefs rather than written out.
    const juce::String preferences = "Always Open Advanced Pane: Disabled\n"
                                     "Control Granularity: Standard\n"
                                     "Dark Mode: Auto\n"
                                     "Enable Hover Markers: Enabled\n"
                                     "Enable Metering: Enabled\n"
                                     "Enable Scroll Input: Enabled\n"
                                     "Enable Tooltips: Enabled\n"
                                     "GPU Acceleration: " + juce::String (prefs.gpuAcceleration.getStringValue()) + "\n"
                                     "Keyboard Focus: Single-Click\n"
                                     "Language: English\n"
                                     "Window Size: 100%\n";
    const juce::StringArray expected {
        "# Quarvel Info",
        "Architecture: x86_64",
        "Build: v15033i",
        "Channels: 1 -> 2",
        "DSP Usage: 12.3%",
        "DAW: REAPER",
        "Format: VST",
        "HiDPI: 2.0x",
        "Latency: 64",
        "Max Buffer Size: 512",
        "Presets: 31 (Factory), 2 (User)",
        "Version: 3.9.4",
        "Sample Rate: 44.1 kHz",
        "Settings: https://example.invalid/3.9.4?tl=-14",
        "",
        "### System Info",
        "Model: Dell Inc. PowerEdge R740",
        "OS: Debian GNU/Linux 12 (bookworm)",
        "Processor: Intel(R) Xeon(R) Gold 6130 CPU @ 2.10GHz",
        "Processor Cores: 4",
        "",
        "### Preferences",
        preferences,
        "### Tests",
        "Prefs Test: Passed",
    };
    // Lines are compared one by one, and failures report a 1-based line number.
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (lines[i], expected[i]) << "line " << (i + 1);

    // The clipboard text: the list's own last line end leaves one empty line.
    const auto text = KRTDiagnostic::getReportText (info, cpu);
    // Besides the report lines, the clipboard text keeps the empty line after the preferences
    // block and has no trailing newline.
    EXPECT_TRUE (text.contains ("Window Size: 100%\n\n### Tests\nPrefs Test: Passed"));
    EXPECT_FALSE (text.endsWithChar ('\n'));
}

TEST_F (Diagnostic, MissingValuesPrintAQuestionMarkOrAPlainFallback)
{
    auto s = sources();
    s.audioSettings = nullptr;
    s.systemRoot = machine ("empty");
    s.wrapperType = juce::AudioProcessor::wrapperType_LV2;
    // Each change empties one source: no audio settings, an empty machine fixture, an LV2 wrapper,
    // and scale 0.
    s.scale = 0.0f;

    const auto menu = KRTDiagnostic::getInfo (KRTDiagnostic::gatherInfo (s, true), cpu, true);
    // In the menu form, missing audio settings give "?" for channels, latency and buffer size. LV2
    // gives an empty format name.
    EXPECT_EQ (menu[3], "Channels: ?");
    EXPECT_EQ (menu[5], "Format: ");
    EXPECT_EQ (menu[6], "Latency: ?");
    EXPECT_EQ (menu[7], "Max Buffer Size: ?");

    const auto full = KRTDiagnostic::getInfo (KRTDiagnostic::gatherInfo (s, false), cpu, false);
    // In the full form, scale 0 still prints "0.0x", while the sample rate falls back to "?".
    EXPECT_EQ (full[7], "HiDPI: 0.0x");
    EXPECT_EQ (full[12], "Sample Rate: ? kHz");
    // With the empty fixture, the model, OS and processor show the fallbacks checked here.
    EXPECT_EQ (full[16], "Model: unknown");
    EXPECT_EQ (full[17], "OS: Linux");
    EXPECT_EQ (full[18], "Processor: ");
    // No core ids listed: the logical processors are counted instead.
    EXPECT_GE (full[19].fromFirstOccurrenceOf (": ", false, false).getIntValue(), 1);

    // A map without any key still gives every line.
    const auto bare = KRTDiagnostic::getInfo ({}, cpu, false);
    // Even an empty map yields all 25 lines, with "?" where a value is absent.
    EXPECT_EQ (bare.size(), 25);
    EXPECT_EQ (bare[8], "Latency: ?");
    EXPECT_EQ (bare[24], "Prefs Test: ?");
}

TEST (DiagnosticFormat, ScaleSampleRateUsageAndFormat)
{
    // From the table: 1.0 and 0.8 print two decimals, while 1.25, 1.5, 1.75 and whole numbers from
    // 2 up print one.
    const std::pair<float, const char*> scales[] = {
        { 1.0f, "1.00" }, { 1.25f, "1.3" }, { 1.5f, "1.5" }, { 2.0f, "2.0" }, { 0.8f, "0.80" },
        { 10.0f, "10.0" }, { 0.0f, "0.0" }, { 1.75f, "1.8" }, { 3.0f, "3.0" },
    };
    for (const auto& [scale, text] : scales)
        EXPECT_EQ (KRTDiagnostic::formatScale (scale), text) << scale;

    // Rates are printed in kHz without trailing zeros: 48000 gives "48", 11025 gives "11.025".
    const std::pair<double, const char*> rates[] = {
        { 44100.0, "44.1" }, { 48000.0, "48" }, { 11025.0, "11.025" }, { 88200.0, "88.2" }, { 352800.0, "352.8" },
    };
    for (const auto& [hz, text] : rates)
        EXPECT_EQ (KRTDiagnostic::formatSampleRate (hz), text) << hz;

    // A negative or NaN figure means no measurement yet. Figures above 100 are printed as they
    // are.
    const std::pair<float, const char*> usage[] = {
        { -1.0f, "Loading..." }, { std::numeric_limits<float>::quiet_NaN(), "Loading..." },
        { 0.0f, "0.0%" }, { 12.34f, "12.3%" }, { 150.0f, "150.0%" },
    };
    for (const auto& [figure, text] : usage)
        EXPECT_EQ (KRTDiagnostic::dspUsageText (figure), text) << figure;

    using P = juce::AudioProcessor;
    // LV2 maps to an empty name, which matches "Format: " in the fallback test.
    const std::pair<P::WrapperType, const char*> formats[] = {
        { P::wrapperType_Undefined, "Undefined" }, { P::wrapperType_VST, "VST" }, { P::wrapperType_VST3, "VST3" },
        { P::wrapperType_AudioUnit, "AU" }, { P::wrapperType_AudioUnitv3, "AUv3" }, { P::wrapperType_AAX, "AAX" },
        { P::wrapperType_Standalone, "Standalone" }, { P::wrapperType_Unity, "Unity" }, { P::wrapperType_LV2, "" },
    };
    for (const auto& [type, text] : formats)
        EXPECT_EQ (KRTDiagnostic::wrapperTypeName (type), text);
}

TEST_F (Diagnostic, SelfTestPassesAndLeavesItsKey)
{
    EXPECT_TRUE (KRTDiagnostic::preferenceStoreSelfTest());
    // The self-test leaves a "Diagnostic" key in the maker file inside this case's own config
    // folder.
    const auto file = readFile (config.makerFile());
    EXPECT_NE (file.find ("\"Diagnostic\""), std::string::npos) << file;
    // gatherInfo reports the self-test's outcome under "prefsTest".
    EXPECT_EQ (KRTDiagnostic::gatherInfo (sources(), true).at ("prefsTest"), "Passed");
}

TEST_F (Diagnostic, SelfTestFailsCleanlyWhenTheStoreCannotBeWritten)
{
    struct Case
    {
        const char* what;
        std::function<bool (const std::string& root)> breakFolder; // false: cannot set up here
    };
    // Each case breaks the folder that the store writes to. It returns false when that cannot be
    // done on this machine, and the case is then skipped.
    const Case cases[] = {
        { "a file where the folder belongs",
          [] (const std::string& root) { return std::ofstream (root + "/Tallowmere").good(); } },
        { "a read-only folder",
          [] (const std::string& root) {
              fs::create_directories (root + "/Tallowmere");
              chmod ((root + "/Tallowmere").c_str(), 0555);
              // root ignores the 0555 mode, so there the case is skipped.
              return geteuid() != 0; // the superuser writes anyway
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A nested folder takes over XDG_CONFIG_HOME and puts the fixture's folder back when
        // destroyed. Its destructor restores mode 0755 so the read-only folder can be removed.
        ConfigFolder own;
        if (! c.breakFolder (own.root))
            continue;
        EXPECT_FALSE (KRTDiagnostic::preferenceStoreSelfTest());
        const auto lines = KRTDiagnostic::getInfo (KRTDiagnostic::gatherInfo (sources(), false), cpu, false);
        // Index 24 is the last of the 25 full-form lines.
        EXPECT_EQ (lines[24], "Prefs Test: Failed");
    }
}

//==============================================================================
namespace
{
// row and caches point into objects held by menu, so they are valid only while this Row lives.
struct Row
{
    juce::PopupMenu menu;
    KRTPopupMenu::CustomComponent* row = nullptr;
    KRTDiagnostic::TextCaches* caches = nullptr;
    int itemId = 0;
};

// Exactly one item is expected. The cast gives null if that item's component is not a
// KRTPopupMenu::CustomComponent, and the row is then sized to its ideal size.
Row rowOf (juce::PopupMenu menu)
{
    Row r;
    r.menu = std::move (menu);
    int items = 0;
    for (juce::PopupMenu::MenuItemIterator it (r.menu); it.next();)
    {
        ++items;
        r.itemId = it.getItem().itemID;
        r.row = dynamic_cast<KRTPopupMenu::CustomComponent*> (it.getItem().customComponent.get());
    }
    EXPECT_EQ (items, 1);
    if (r.row != nullptr)
    {
        r.caches = dynamic_cast<KRTDiagnostic::TextCaches*> (r.row->getContent());
        int w = 0, h = 0;
        r.row->getIdealSize (w, h); // as the open menu sizes it
        r.row->setSize (w, h);
    }
    return r;
}

Row diagnosticsRow (KRTDiagnostic::Info info, std::shared_ptr<KRTAudioProcessor::CPUUsage> cpu, std::function<void()> copy)
{
    // The menu is built with JUCE's default look and feel. RowPictures sets its own afterwards.
    return rowOf (KRTDiagnostic::getPopupMenu (std::move (info), std::move (cpu), juce::LookAndFeel::getDefaultLookAndFeel(),
                                               std::move (copy)));
}

juce::MouseEvent clickOn (juce::Component& c)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // This is a single click at (5, 5), with c both as the event component and as the originator.
    return juce::MouseEvent (source, { 5.0f, 5.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(),
                             { 5.0f, 5.0f }, juce::Time::getCurrentTime(), 1, false);
}
} // namespace

TEST_F (Diagnostic, RowIsSizedToItsTextAndSwitchesTheMeterOn)
{
    cpu->figure = 5.0f;
    // Starting with the meter off and a figure of 5 shows what building the row does to both.
    cpu->enabled = false;
    auto r = diagnosticsRow (KRTDiagnostic::gatherInfo (sources(), true), cpu, [] {});
    ASSERT_NE (r.caches, nullptr);
    EXPECT_EQ (r.itemId, KRTDiagnostic::rowItemId);
    EXPECT_EQ (r.row->isTriggeredAutomatically(), false);

    // The first lines carry the figure of the moment; then the meter restarts.
    EXPECT_EQ (r.caches->lines[4], "DSP Usage: 5.0%");
    // Building the row turned the meter on and reset its figure to -1.
    EXPECT_TRUE (cpu->enabled.load());
    EXPECT_EQ (cpu->figure.load(), -1.0f);

    // Eight labelled lines, measured at a width of 1000.
    KRTParagraph graf;
    juce::String footer;
    r.caches->getGrafForDiag (graf, footer, juce::Colours::black);
    EXPECT_EQ (footer, "Click to Copy to Clipboard");
    graf.layout (1000.0f);
    ASSERT_NE (graf.paragraph, nullptr);
    EXPECT_EQ (graf.paragraph->lineNumber(), 8u);
    // As an example, a longest line of 180.6 gives floor(200.6) + 4 = 204, and a paragraph height
    // of 100.2 gives 156.
    const int width = (int) std::floor (graf.paragraph->getLongestLine() + 20.0f) + 4;
    const int height = (int) std::floor (graf.paragraph->getHeight()) + 56;
    EXPECT_EQ (r.caches->getWidth(), width);
    EXPECT_EQ (r.caches->getHeight(), height);
    int w = 0, h = 0;
    r.row->getIdealSize (w, h);
    EXPECT_EQ (w, width);
    EXPECT_EQ (h, height);

    // Every repaint re-reads the meter.
    cpu->figure = 7.25f;
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    r.row->paintEntireComponent (g, false);
    // The repaint picked up 7.25 and shows it as "7.2%".
    EXPECT_EQ (r.caches->lines[4], "DSP Usage: 7.2%");
}

TEST_F (Diagnostic, NoLabelledLinesGiveAnEmptyParagraph)
{
    KRTDiagnostic::TextCaches caches ({}, cpu, [] {});
    KRTParagraph graf;
    // The footer starts as "x", so the check shows that getGrafForDiag clears it.
    juce::String footer = "x";
    caches.getGrafForDiag (graf, footer, juce::Colours::black);
    EXPECT_TRUE (graf.empty);
    EXPECT_EQ (footer, "");
}

TEST_F (Diagnostic, EveryClickCopiesAndTheNoticeStays)
{
    int copies = 0;
    auto r = diagnosticsRow (KRTDiagnostic::gatherInfo (sources(), true), cpu, [&] { ++copies; });
    ASSERT_NE (r.caches, nullptr);
    r.caches->mouseDown (clickOn (*r.caches));
    EXPECT_EQ (copies, 1);
    EXPECT_TRUE (r.caches->copied);
    // A second click copies again, and copied remains true.
    r.caches->mouseDown (clickOn (*r.caches));
    EXPECT_EQ (copies, 2);
    EXPECT_TRUE (r.caches->copied);
}

TEST_F (Diagnostic, RowKeepsItsLinesWhenTheMeterIsGone)
{
    auto r = diagnosticsRow (KRTDiagnostic::gatherInfo (sources(), true), cpu, [] {});
    ASSERT_NE (r.caches, nullptr);
    // The figure is set to 9 before the test drops its pointer. A repaint must then leave the
    // lines as they were, without reading 9.0%.
    cpu->figure = 9.0f;
    cpu.reset(); // the processor went
    const auto before = r.caches->lines;
    juce::Image image (juce::Image::ARGB, r.caches->getWidth(), r.caches->getHeight(), true);
    juce::Graphics g (image);
    r.row->paintEntireComponent (g, false);
    EXPECT_EQ (r.caches->lines, before);
}

TEST_F (Diagnostic, RowPictures)
{
    juce::SharedResourcePointer<KRTLookAndFeelWrapper> shared;
    // The look and feel is shared beyond this test, which is why its dark mode is put back to Off
    // at the end.
    KRTLookAndFeel& lf = shared->lookAndFeel;
    UiPictures pictures ("diagnostics");
    const auto info = KRTDiagnostic::gatherInfo (sources(), true);
    for (const auto mode : { KRTUserPrefs::DarkMode::Off, KRTUserPrefs::DarkMode::On })
    {
        lf.setDarkMode (mode);
        const juce::Colour background = lf.findColour (juce::PopupMenu::backgroundColourId);
        for (const float scale : { 1.0f, 2.0f })
            for (const bool highlighted : { false, true })
                for (const bool copied : { false, true })
                {
                    // A fresh row is built for each picture, so one picture's copied or
                    // highlighted state never carries into the next.
                    auto r = diagnosticsRow (info, cpu, [] {});
                    ASSERT_NE (r.caches, nullptr);
                    r.row->setLookAndFeel (&lf);
                    r.row->setHighlighted (highlighted);
                    r.caches->copied = copied;
                    cpu->figure = 3.5f;

                    const int w = r.row->getWidth(), h = r.row->getHeight();
                    // The image holds w*scale by h*scale pixels. The transform lets the row paint
                    // in its own unscaled units.
                    juce::Image image (juce::Image::ARGB, (int) (w * scale), (int) (h * scale), true);
                    {
                        juce::Graphics g (image);
                        g.addTransform (juce::AffineTransform::scale (scale));
                        g.fillAll (background);
                        r.row->paintEntireComponent (g, false);
                    }
                    // The look and feel is detached before r is destroyed at the end of the
                    // iteration.
                    r.row->setLookAndFeel (nullptr);

                    // Names look like "dark-x2-highlighted-copied".
                    const juce::String name = juce::String (mode == KRTUserPrefs::DarkMode::On ? "dark" : "light") + "-x"
                                              + juce::String ((int) scale) + (highlighted ? "-highlighted" : "")
                                              + (copied ? "-copied" : "");
                    pictures.write (name, image);
                    EXPECT_TRUE (UiPictures::differsFrom (image, background)) << name;

                    // The highlight leaves a one-pixel margin of background.
                    const int s = (int) scale;
                    // At scale 2, column 0 must be background while column 3 must not be. Copied
                    // rows are left out of this check.
                    if (highlighted && ! copied)
                    {
                        EXPECT_EQ (image.getPixelAt (0, h * s / 2), background) << name;
                        EXPECT_NE (image.getPixelAt (s + 1, h * s / 2), background) << name;
                    }
                }
    }
    lf.setDarkMode (KRTUserPrefs::DarkMode::Off);
}

//==============================================================================
// The menus of a real window (built without showing it).

TEST_F (Diagnostic, WindowClosedWhileItsDiagnosticsMenuIsOpen)
{
    KRTAudioProcessor processor;
    auto editor = std::make_unique<KRTAudioProcessorEditor> (processor);
    // The meter is turned off so the check below shows that building the submenu turns it on.
    processor.cpuUsage->enabled = false;
    auto r = rowOf (KRTEditorMenus::buildDiagSubMenu (*editor));
    ASSERT_NE (r.caches, nullptr);
    EXPECT_EQ (r.itemId, KRTDiagnostic::rowItemId);
    EXPECT_TRUE (processor.cpuUsage->enabled.load());

    // The row outlives the window: a click must not reach it (the address
    // sanitizer build catches a dangling window here).
    editor.reset();
    // The click runs after the editor is destroyed and must still mark the row as copied.
    r.caches->mouseDown (clickOn (*r.caches));
    EXPECT_TRUE (r.caches->copied);
    juce::Image image (juce::Image::ARGB, r.caches->getWidth(), r.caches->getHeight(), true);
    juce::Graphics g (image);
    r.row->paintEntireComponent (g, false);
}

TEST_F (Diagnostic, WindowReportFollowsItsAudioSettings)
{
    KRTAudioProcessor processor;
    KRTAudioProcessorEditor editor (processor);
    // Without stored audio settings, the menu form has no "channels" and no "daw".
    auto info = KRTEditorMenus::getDiagnosticInfo (editor, true);
    EXPECT_EQ (info.count ("channels"), 0u);
    EXPECT_EQ (info.count ("daw"), 0u);

    editor.storeAudioSettings (audio);
    // After storeAudioSettings, the full form takes its sample rate and channels from those
    // settings and its "setting" from the given lambda.
    info = KRTEditorMenus::getDiagnosticInfo (editor, false, [] (KRTAudioProcessorEditor&) { return juce::String ("url"); });
    EXPECT_EQ (info.at ("sampleRate"), "44.1");
    EXPECT_EQ (info.at ("channels"), "1 -> 2");
    EXPECT_EQ (info.at ("setting"), "url");
    EXPECT_FALSE (info.at ("daw").isEmpty());
    EXPECT_TRUE (info.at ("preferences").startsWith ("Always Open Advanced Pane: "));
    EXPECT_EQ (info.at ("prefsTest"), "Passed");
    // The copy to the clipboard needs a display: EditorMenuTest.cpp.
}
