#pragma once

#include "KRTAudioProcessor.h"
#include "KRTParagraph.h"
#include "KRTUserPrefs.h"

#include "TLMSketch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

class SkCanvas;
class KRTPresetController;

/**
 * The diagnostics report: build, plug-in format, audio settings, processing
 * load, host, machine, the user's preferences and a self-test of the
 * preference store, as plain text lines.
 *
 * It is made in two steps: `gatherInfo` collects named, already formatted
 * values into a map, and `getInfo` turns the map and the CPU meter into
 * lines. The menu form (10 lines) leaves out the host, the machine and the
 * preferences; the full form (25 lines) is what the clipboard receives.
 * `getPopupMenu` builds the diagnostics menu: one row that shows the menu
 * form, refreshes the load figure every second and copies the full report
 * when clicked.
 *
 * Message thread only. Everything allocates; the self-test and the machine
 * description touch the disk.
 */
class KRTDiagnostic
{
public:
    /** Key to display text ("sampleRate" -> "44.1"); a missing key prints "?". */
    using Info = std::map<std::string, juce::String>;

    /** The item id of the diagnostics row (action 25, value 0). The menus'
        result handler does nothing for it: the row acts by itself. */
    static constexpr int rowItemId = 325;

    /** What the report is gathered from. */
    struct Sources
    {
        juce::AudioProcessor::WrapperType wrapperType = juce::AudioProcessor::wrapperType_Undefined;
        /** The editor's audio settings; null before the processor sent any. */
        const TLMSketch::AudioParams* audioSettings = nullptr;
        /** The display scale of the window (0 when it shows on no display). */
        float scale = 0.0f;
        int factoryPresets = 0;
        int userPresets = 0;
        /** The editor's preferences (full form; none gives an empty list). */
        const KRTUserPrefs* prefs = nullptr;
        /** The preset URL of the current values (full form only). */
        std::function<juce::String()> presetURL;
        /** The host's name (full form only), see hostName(). */
        juce::String host;
        /** The folder that stands for "/" when the machine is described
            (empty: the real one; tests give fixture trees). */
        std::string systemRoot;
    };

    /** The map of `sources`: the always-present keys, the four audio keys
        when there are audio settings, and with `menuForm` false also "daw",
        "setting", "model", "os", "processor", "cores" and "preferences".
        Both forms run the preference-store self-test ("prefsTest"). */
    static Info gatherInfo (const Sources& sources, bool menuForm);

    /** The report lines: 10 for the menu form, 25 for the full form (the
        preferences are one element holding a line per preference). Reads
        the meter's figure once; `cpu` must not be empty. */
    static juce::StringArray getInfo (Info info, std::shared_ptr<KRTAudioProcessor::CPUUsage> cpu, bool menuForm);

    /** The full report's lines joined with "\n", no line end after the last. */
    static juce::String getReportText (const Info& fullInfo, std::shared_ptr<KRTAudioProcessor::CPUUsage> cpu);

    /** The diagnostics menu: one custom row (id rowItemId) showing the menu
        form of `info`. Switches the meter on (measuring flag set, figure −1)
        after taking the first lines. `copy` runs on every click of the row;
        it must not hold a raw pointer to a window that may close while the
        menu is open. The look-and-feel is not used. */
    static juce::PopupMenu getPopupMenu (Info info, std::shared_ptr<KRTAudioProcessor::CPUUsage> cpu, juce::LookAndFeel&,
                                         std::function<void()> copy);

    //==========================================================================
    // The formatting rules, public for the tests.

    /** Three significant digits, but at least one decimal: 1 "1.00",
        1.25 "1.3", 2 "2.0", 0.8 "0.80", 10 "10.0"; exactly 0 gives "0.0". */
    static juce::String formatScale (float scale);

    /** kHz in the shortest form of six significant digits: 44100 "44.1". */
    static juce::String formatSampleRate (double hz);

    /** "VST", "VST3", "AU", ... ; the empty text for a format the report
        has no name for. */
    static juce::String wrapperTypeName (juce::AudioProcessor::WrapperType type);

    /** "12.3%" for a figure of 0 or more; "Loading..." for a negative or
        NaN figure (nothing measured since the meter was switched on). */
    static juce::String dspUsageText (float percent);

    /** One "<name>: <value>\n" line per preference, ordered by name. */
    static juce::String preferenceList (const KRTUserPrefs& prefs);

    /** Writes the time into the maker-wide store under "Diagnostic",
        synchronises it with disk and reads it back through a new store
        object; true when the same value came back from a file that was
        actually written. Leaves the key in the store. */
    static bool preferenceStoreSelfTest();

    /** The number of factory and of user presets of the controller's list. */
    static std::pair<int, int> presetCounts (const KRTPresetController& controller);

    /** The detected host's description, or the package or executable it
        runs from (see tlm::os::systeminfo::hostName). */
    static juce::String hostName();

    //==========================================================================
    /**
     * The content of the diagnostics row: the menu form's labelled lines
     * between a title and a footer band, or, once clicked, a notice that the
     * report was copied. Its size is fixed when it is made: the text laid out
     * at a width of 1000, longest line + 20 rounded down, + 4, by height
     * rounded down + 56.
     */
    class TextCaches : public juce::Component
    {
    public:
        TextCaches (Info info, std::weak_ptr<KRTAudioProcessor::CPUUsage> cpu, std::function<void()> copy);
        ~TextCaches() override;

        /** Copies, shows the notice and passes the click on to the row. */
        void mouseDown (const juce::MouseEvent& e) override;
        /** Re-reads the load figure (while the meter exists) and draws. */
        void paint (juce::Graphics& g) override;

        /** Fills `graf` with the labelled lines in `colour` (label in the
            upright face, value in the heavy face) and sets `footer` to the
            last line. */
        void getGrafForDiag (KRTParagraph& graf, juce::String& footer, juce::Colour colour);
        /** Draws the row at its size. */
        void skiaPaintOnce (SkCanvas* canvas);

        Info info;
        bool copied = false;
        int inset = 4;
        float layoutWidth = 0.0f;
        float textHeight = 0.0f;
        juce::StringArray lines;
        std::weak_ptr<KRTAudioProcessor::CPUUsage> cpu;
        std::function<void()> copy;
    };
};
