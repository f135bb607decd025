#pragma once

#include "KRTMetaComponentWithBackground.h"
#include "KRTModalSettings.h"
#include "KRTSignals.h"
#include "KRTTextButton.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

/**
 * The overlay in which the editor shows a preset dialog: it dims the whole
 * window, swallows clicks meant for the controls beneath, holds one content
 * component, offers a close button and Escape (for closable requests), and
 * releases removed content only when the message loop is idle, so that a
 * dialog closed from inside its own button handler outlives that handler.
 *
 * Message thread, except `showing` and the painter's opacity, which the
 * render thread reads.
 */
class KRTModalViewer : public KRTMetaComponentWithBackground, public juce::AsyncUpdater, public KRTSignals::Trackable
{
public:
    /** The request that travels with every modal surface of the editor:
        the preset dialogs' own request type. */
    using ModalSettings = KRTModalSettings;

    /** Fills the viewer with the modal background colour (palette 0x3000002)
        at `opacity`, replacing the pixels beneath. */
    class Painter : public PainterBase
    {
    public:
        explicit Painter (KRTSkiaScaffold* scaffold);
        /** Render thread. */
        void skPaint (SkCanvas* canvas) override;
        /** The alpha byte for an opacity: 0 at or below 0, 255 at or above 1,
            else opacity x 255 rounded half to even. */
        static unsigned alphaFor (float opacity) noexcept;

        std::atomic<float> opacity { 0.5f };
    };

    /** Builds the close button (a "Tlm Symbols" cross, tooltip "Dismiss")
        and the painter. The viewer starts hidden and empty. */
    KRTModalViewer();
    ~KRTModalViewer() override;

    /** Stores `settings`, shows the close button exactly when closable and
        asks for a repaint. */
    void setModalSettings (ModalSettings settings);

    /**
     * Makes `component` the only content: removes the previous content (see
     * removeModal), installs `settings`, adds the content and, for a closable
     * request, the close button above it, sized to the viewer. Sets the
     * opacity to 0.925.
     */
    void showContent (std::shared_ptr<KRTComponent> component, const ModalSettings& settings);

    /** Removes every child, resets the settings to {false, empty} and queues
        the content for release on the next message-loop turn. The argument
        has no effect. */
    void removeModal (bool = false);

    /** Emits closeRequested. */
    void xButtonPressed();

    /** Escape closes a closable request; every other key goes to the content. */
    bool keyPressed (const juce::KeyPress& key) override;
    /** The content takes the whole viewer. */
    void resized() override;
    /** Releases removed content, last first. */
    void handleAsyncUpdate() override;

    const ModalSettings& getModalSettings() const noexcept { return settings; }
    const std::shared_ptr<KRTComponent>& getContent() const noexcept { return content; }
    KRTTextButton& getCloseButton() noexcept { return *closeButton; }
    /** Removed content not yet released. */
    std::size_t pendingReleaseCount() const noexcept { return pendingRelease.size(); }

    /** Emitted by the close button and by Escape on a closable request. */
    KRTSignals::Signal<void()> closeRequested;

    /** Set while content is shown; read by the render thread. */
    std::atomic<bool> showing { false };
    const std::shared_ptr<Painter> painter;

private:
    ModalSettings settings;
    std::shared_ptr<KRTTextButton> closeButton;
    std::shared_ptr<KRTComponent> content;
    std::vector<std::shared_ptr<KRTComponent>> pendingRelease;
};
