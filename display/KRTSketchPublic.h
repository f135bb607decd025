#pragma once

#include "KRTSketchAbstract.h"
#include "TLMSketch.h"

#include "KRTFocusRing.h"
#include "KRTLanguage.h"
#include "KRTUserPrefs.h"
#include "KRTTempoRecord.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class KRTAudioParameter;
class KRTAudioProcessor;
class KRTComponent;
class MeterMessaging;

/**
 * The component inside the editor window that owns the current product
 * display and ties it to the rest of the editor: it hands the window's mouse,
 * key and focus events to the display's sketches, turns the parameter changes
 * that sketches report into host gestures and value changes, and keeps the
 * settings (advanced pane, language, theme, metering, focus, tempo) that every
 * new display must get.
 *
 * The mouse, key and focus handlers run on the message thread; the render
 * callback builds, replaces and initialises the display on the render thread.
 * The recursive `lock` guards the display pointer and the mouse path; the
 * per-frame preparation and the drawing run without it.
 */
class KRTSketchPublic : public juce::Component, public KRTFocusRing
{
public:
    /** A host without a display that sends gestures to `processor`'s
        parameters (none without a processor: changes are then dropped).
        Message thread; allocates. */
    explicit KRTSketchPublic (KRTAudioProcessor* processor = nullptr);
    ~KRTSketchPublic() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    /** The key sketch's answer; false without a display or a key sketch. */
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (juce::Component::FocusChangeType cause) override;
    /** Hides the focus ring and routes no more keys to a sketch. */
    void focusLost (juce::Component::FocusChangeType cause) override;

    /** Offers `event` (this component's coordinates) to every sketch whose
        rectangle holds the mouse-down position and that has no parameter
        control of its own; keeps hover and key sketch; sends the gestures and
        value changes the sketches reported once a sketch took the event.
        True when one took it. Message thread; takes the lock. */
    bool mouseEvent (TLMSketch::MouseEventType type, const juce::MouseEvent& event);

    /** Pushes the stored state into the display: advanced pane, focus,
        metering, tempo, theme, language. Pending flags stay as they are.
        Render thread, under the lock. */
    void initializeSketch();

    /** Pushes each stored value whose pending flag is set (taking the flag)
        into the display, as `initializeSketch` does. Render thread. */
    void pushPendingState();

    /** The ring of `display`'s key child in display units: the child's ring
        moved by its row's origin (and by the pane offset on the advanced
        pane), visible; all zero when there is no key child. */
    static KRTFocusRing::Data focusRingOf (KRTSketchAbstract& display);

    /** After a drawn frame's passes, while this has the keyboard focus: the
        current display's ring, handed to the message thread when it differs
        from the last one handed over. Render thread; allocates one record
        then. */
    void publishFocusRing();

    /** Takes the ring the render thread last handed over into `focusRing`
        (marking it changed when it differs). Message thread. */
    void takeFocusRing();

    /** Message-thread setters of the stored state: the value first, then its
        pending flag. The theme is stored resolved (0 light, 1 dark). */
    void setAdvancedPaneOpen (bool open);
    void setLanguage (KRTLanguage::Language value);
    void setDarkMode (KRTUserPrefs::DarkMode resolved);
    void setMetering (KRTUserPrefs::Metering value);
    void setFocusIndex (std::int32_t index);

    bool gpuDrawing = false;                        ///< handed to each new display
    std::atomic<bool> hasKeyboardFocus { false };
    bool displayRebuilt = false;                    ///< the render callback just made a display
    TLMSketch::AudioParams audioParams;             ///< the settings the current display was built for
    std::array<KRTAudioParameter*, 40> parameters {};
    KRTTempoRecord tempo;                           ///< told to every new display
    std::shared_ptr<KRTSketchAbstract> current;     ///< the display; null before the first drawn frame
    std::recursive_mutex lock;
    std::shared_ptr<MeterMessaging> meterChannel;   ///< the channel the display was built with
    /** The 40 normalised parameter values for the display and whether one
        changed since the render thread last took them: the message thread
        writes them, the drawn frame takes the flag with an exchange and
        copies the values into the display's views. Lock-free. */
    std::array<std::atomic<float>, 40> values {};
    std::atomic<bool> valuesChanged { false };
    std::vector<std::shared_ptr<KRTComponent>> components;

    std::atomic<bool> advancedPaneOpen { false }, advancedPanePending { false };
    std::atomic<KRTLanguage::Language> language { KRTLanguage::English };
    std::atomic<bool> languagePending { false };
    std::atomic<std::int32_t> darkMode { 0 };
    std::atomic<bool> darkModePending { false };
    std::atomic<bool> metering { true }, meteringPending { false };
    std::atomic<std::int32_t> focusIndex { -1 };
    std::atomic<bool> focusPending { false };

    TLMSketch::ParameterChanges parameterChanges;               ///< capacity 40
    std::vector<std::pair<std::uint32_t, bool>> gestureEvents;  ///< (index, begin); capacity 80

private:
    void forwardToParent (void (juce::Component::*handler) (const juce::MouseEvent&), TLMSketch::MouseEventType type,
                          const juce::MouseEvent& e);
    void sendToHost();
    void pushAdvancedPane();
    void pushFocus();
    void pushMetering();
    void pushTempo();
    void pushDarkMode();
    void pushLanguage();

    TLMSketch::ParameterChanges scratchChanges;
    std::shared_ptr<const KRTFocusRing::Data> publishedRing;      ///< std::atomic_store/exchange only
    std::shared_ptr<const KRTFocusRing::Data> lastPublishedRing;  ///< render thread
    std::atomic<std::uint32_t> focusGains { 0 };                  ///< times the focus came
    std::uint32_t lastPublishedGains = 0;                         ///< render thread
};
