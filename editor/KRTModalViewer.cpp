/*
 * Draws a dimming overlay that holds one content component and an optional close button, and
 * defers destroying removed content to a later message-loop turn. showContent first clears the
 * previous content through removeModal. It then installs the settings, raises the painter's
 * opacity and adds the content, plus the close button above it for a closable request. The close
 * button and a closable Escape both emit closeRequested. removeModal moves the content's shared
 * pointer into pendingRelease and triggers an async update; handleAsyncUpdate then drops those
 * pointers.
 */
#include "KRTModalViewer.h"

#include "include/core/SkCanvas.h"

#include <cmath>

namespace
{
constexpr int kBackgroundColour = 0x3000002;
constexpr int kCloseGlyphColour = 0x3000003;
constexpr float kShowingOpacity = 0.925f;
} // namespace

// ---------------------------------------------------------------------------
// Painter.

KRTModalViewer::Painter::Painter (KRTSkiaScaffold* scaffold) : PainterBase (0, scaffold) {}

unsigned KRTModalViewer::Painter::alphaFor (float opacity) noexcept
{
    // The negated test also sends NaN to 0, since every comparison with NaN is false.
    if (! (opacity > 0.0f))
        return 0;
    if (opacity >= 1.0f)
        return 255;
    // For example 0.925 gives 235.875, which rounds to 236; 0.5 gives exactly 127.5, which rounds
    // to the even 128.
    return (unsigned) std::nearbyint (opacity * 255.0f); // the default rounding mode: half to even
}

void KRTModalViewer::Painter::skPaint (SkCanvas* canvas)
{
    const juce::Colour rgb = scaffold->findColorInPalette (kBackgroundColour);
    // kSrc writes the translucent colour in place of the pixels beneath instead of blending over
    // them, so the dim level is exactly this alpha.
    canvas->drawColor ((SkColor) rgb.withAlpha ((juce::uint8) alphaFor (opacity.load())).getARGB(), SkBlendMode::kSrc);
}

// ---------------------------------------------------------------------------
// Viewer.

KRTModalViewer::KRTModalViewer()
    : painter (std::make_shared<Painter> (scaffold.get())), closeButton (std::make_shared<KRTTextButton> (0, 1))
{
    // A click on the dimmed area must reach no control beneath.
    setInterceptsMouseClicks (true, true);
    // Keyboard focus is what lets Escape reach keyPressed.
    setWantsKeyboardFocus (true);
    setOpaque (false);

    juce::AttributedString cross;
    cross.append (juce::String::charToString (0xE906), juce::Font ("Tlm Symbols", 24.0f, juce::Font::plain),
                  closeButton->scaffold->findColorInPalette (kCloseGlyphColour));
    closeButton->setButtonText (cross, false);
    closeButton->setTipText ("Dismiss");
    closeButton->clicked.connectWithArgs (&KRTModalViewer::xButtonPressed, this);

    painter->opacity.exchange (0.5f);
    setPainter (painter);
}

KRTModalViewer::~KRTModalViewer()
{
    // Cancelling keeps handleAsyncUpdate from running once destruction has begun; content still
    // queued is released when pendingRelease itself is destroyed.
    cancelPendingUpdate();
    removeAllChildren();
}

void KRTModalViewer::setModalSettings (ModalSettings newSettings)
{
    settings = std::move (newSettings);
    closeButton->setVisible (settings.closable);
    repaint();
    skiaRepaint();
}

void KRTModalViewer::showContent (std::shared_ptr<KRTComponent> component, const ModalSettings& newSettings)
{
    // Order matters: removeModal resets the settings to their defaults, so the new settings must
    // be installed after it.
    removeModal();
    painter->opacity.exchange (kShowingOpacity);
    skiaRepaint();
    setModalSettings (newSettings);

    content = std::move (component);
    if (content != nullptr)
    {
        addKRTComponent (content, true);
        // An empty size means the viewer has no layout yet; resized sizes the content once bounds
        // arrive.
        if (! getLocalBounds().isEmpty())
            content->setBounds (getLocalBounds());
    }
    if (settings.closable)
    {
        closeButton->mouseExit();
        addKRTComponent (closeButton, true);
    }
}

void KRTModalViewer::removeModal (bool)
{
    // Counting down means removing a child never shifts the indexes still to visit.
    for (int i = getNumChildComponents(); --i >= 0;)
        removeChildComponent (i);
    children.clear();
    settings = {};
    // The reference kept in pendingRelease keeps the content alive past content.reset below, until
    // the async update runs.
    if (content != nullptr)
        pendingRelease.push_back (content);
    triggerAsyncUpdate();
    content.reset();
}

void KRTModalViewer::xButtonPressed() { closeRequested(); }

bool KRTModalViewer::keyPressed (const juce::KeyPress& key)
{
    if (settings.closable && key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        closeRequested();
        return true;
    }
    // Without content the key is reported as unhandled.
    return content != nullptr && content->keyPressed (key);
}

void KRTModalViewer::resized()
{
    // Child 0 is the first child added, which showContent makes the content when there is one.
    if (getNumChildComponents() > 0)
        getChildComponent (0)->setBounds (getLocalBounds());
}

void KRTModalViewer::handleAsyncUpdate()
{
    // Release in reverse order of removal; moving the list out first keeps a
    // destructor that removes more content from changing it under the loop.
    auto releasing = std::move (pendingRelease);
    // Clearing puts the moved-from vector in a known empty state before the loop runs.
    pendingRelease.clear();
    while (! releasing.empty())
        releasing.pop_back();
}
