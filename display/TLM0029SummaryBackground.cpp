/*
 * Draws the summary page's copy button and tracks its hover fade and its "Copied!" confirmation.
 * `setHoverCopyButton` and `followPressed` change the state and ask for a redraw.
 * `prepareForDrawing` keeps redrawing while the fade runs and ends the confirmation once its time
 * is up. `updateSkiaBackground` eases the highlight, blends the colours and draws the frame and
 * caption in the rectangle `getRectForClipboardButton` gives. Captions come from the runtime
 * translation table, and button widths are measured once per language.
 */
#include "TLM0029SummaryBackground.h"

#include "QZProductTables.h"

#include "KRTDrawText.h"
#include "KRTShapedText.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"
#include "include/core/SkRRect.h"

#include <algorithm>
#include <array>

namespace
{
constexpr std::int32_t summaryBackgroundSketch = 13;
constexpr float buttonLeft = 8.0f, buttonTop = 8.0f, buttonBottom = 28.0f;
constexpr float captionSize = 12.0f;
const char* const copyCaption = "Copy to Clipboard";
const char* const copiedCaption = "Copied!";

// Only the shaped bounds are read, so the black colour given here has no effect on the width.
float captionWidth (const std::string& text)
{
    KRTShapedText shaped;
    shaped.shape (text, { KRTTextNarrowest, captionSize, 0xFF000000, KRTAlignCentre }, { 0, 0 });
    return shaped.bounds.width();
}

juce::Colour grey (int level) { return juce::Colour ((juce::uint8) level, (juce::uint8) level, (juce::uint8) level); }

// The sketch colour darkened as if black at `alpha` (of 256) lay over it.
juce::Colour darkened (const TLMRGBColor& c, int alpha)
{
    // Each channel is rounded to 0..255, scaled by (255 − alpha) and shifted down by 8; for a full
    // channel with alpha 42 that is 255 · 213 = 54315, shifted to 212.
    const auto channel = [alpha] (float f) { return (juce::uint8) ((juce::roundToInt (f * 255.0f) * (255 - alpha)) >> 8); };
    return juce::Colour (channel (c.red), channel (c.green), channel (c.blue));
}
} // namespace

TLM0029SummaryBackground::TLM0029SummaryBackground() : TLMSketch (summaryBackgroundSketch)
{
    drawOrder = -10;
    highlightAnimation.setDuration (500.0f);
}

TLM0029SummaryBackground::~TLM0029SummaryBackground() = default;

bool TLM0029SummaryBackground::shouldDraw (Layer) { return true; }

std::string TLM0029SummaryBackground::translate (const std::string& english, KRTLanguage::Language language)
{
    // The lookup has two levels, English text first and then language code; a miss at either level
    // returns the English text unchanged.
    const auto text = QZ_RuntimeI18NStrings.find (english);
    if (text == QZ_RuntimeI18NStrings.end())
        return english;
    const auto translated = text->second.find (KRTLanguage::code (language));
    return translated != text->second.end() ? translated->second : english;
}

juce::Point<float> TLM0029SummaryBackground::getRectForClipboardButton (KRTLanguage::Language language)
{
    // The captions are constant, so each language's width is shaped once.
    static const std::array<float, KRTLanguage::None + 1> widths = [] {
        std::array<float, KRTLanguage::None + 1> w {};
        for (int l = 0; l <= KRTLanguage::None; ++l)
        {
            const auto language = (KRTLanguage::Language) l;
            w[(size_t) l] = std::max (captionWidth (translate (copyCaption, language)),
                                      captionWidth (translate (copiedCaption, language)));
        }
        return w;
    }();
    // A language outside English..None falls back to the English width, which keeps the index
    // inside the array.
    const bool known = language >= KRTLanguage::English && language <= KRTLanguage::None;
    const float width = widths[(size_t) (known ? language : KRTLanguage::English)];
    // With a caption width of 90 the corner is (108, 28), so the button spans 100 units across and
    // 20 down from (8, 8).
    return { buttonLeft + 10.0f + width, buttonBottom };
}

void TLM0029SummaryBackground::setHoverCopyButton (bool hover)
{
    // A repeated flag is ignored, so calling this every frame does not keep restarting the fade.
    if (hover == hoverCopyButton)
        return;
    hoverCopyButton = hover;
    highlightAnimation.start();
    markForRedraw();
}

void TLM0029SummaryBackground::followPressed (bool pressed)
{
    // While a confirmation runs, every press and release is ignored. Because a confirmation starts
    // only when `copied` changes, and `copied` starts false, only a press begins one.
    if (confirmationActive || pressed == copied)
        return;
    copied = pressed;
    copyTime = std::chrono::steady_clock::now();
    confirmationActive = true;
    markForRedraw();
}

void TLM0029SummaryBackground::prepareForDrawing (float)
{
    if (highlightAnimation.running.load())
        markForRedraw();
    // The confirmation ends only once `copied` is set and more than one second has passed; a
    // redraw then restores the copy caption.
    if (copied && std::chrono::steady_clock::now() - copyTime > std::chrono::seconds (1))
    {
        copied = false;
        confirmationActive = false;
        markForRedraw();
    }
}

void TLM0029SummaryBackground::updateSkiaBackground (SkCanvas* canvas)
{
    highlightAnimation.tick();
    // The highlight eases towards 1 while hovered and towards 0 otherwise, and it blends the greys
    // into the accent below.
    highlight = highlightAnimation.ease (highlight, hoverCopyButton ? 1.0f : 0.0f);

    const juce::Colour frameGrey = grey (darkMode ? 107 : 148);
    const juce::Colour captionGrey = grey (darkMode ? 112 : 140);
    // Dark mode darkens the dark sketch colour by 34 and light mode darkens the normal colour by
    // 42.
    const juce::Colour accent = darkened (darkMode ? description->colorDark : description->color, darkMode ? 34 : 42);
    const juce::Colour captionColour = captionGrey.interpolatedWith (accent, highlight);
    const juce::Colour frameColour = frameGrey.interpolatedWith (accent, highlight);

    // The caption is chosen anew on every drawing, so a change of language shows on the next
    // redraw.
    lastCaption = translate (copied ? copiedCaption : copyCaption, language);
    const juce::Point<float> corner = getRectForClipboardButton (language);
    const SkRect button = SkRect::MakeLTRB (buttonLeft, buttonTop, corner.x, corner.y);

    SkPaint frame;
    frame.setAntiAlias (true);
    frame.setStyle (SkPaint::kStroke_Style);
    frame.setStrokeWidth (1.0f);
    frame.setColor (frameColour.getARGB());
    canvas->drawRRect (SkRRect::MakeRectXY (button, 2.0f, 2.0f), frame);

    KRTDrawSimpleString (canvas, button, lastCaption.c_str(),
                         { KRTTextNarrowest, captionSize, captionColour.getARGB(), KRTAlignCentre }, KRTAlignCentre);

    highlightAnimation.advanceFrame();
}
