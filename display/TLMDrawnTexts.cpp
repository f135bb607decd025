#include "TLMDrawnTexts.h"

#include "ui/KRTDrawText.h"

#include "include/core/SkCanvas.h"

#include <cmath>

void TLMDrawnTexts::simple (SkCanvas* canvas, SkRect box, const juce::String& text, KRTTextStyle style)
{
    KRTDrawSimpleString (canvas, box, text.toRawUTF8(), style, KRTAlignCentre);
    texts.push_back ({ text, box, style.colour });
}

void TLMDrawnTexts::monospace (SkCanvas* canvas, SkRect box, const juce::String& text, float size, std::uint32_t colour,
                               KRTAlign align)
{
    KRTDrawMonospaceText (canvas, box, text.toRawUTF8(), size, colour, align);
    texts.push_back ({ text, box, colour });
}

const TLMDrawnTexts::Text* TLMDrawnTexts::find (const juce::String& text) const
{
    for (const Text& t : texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

float TLMDrawnTexts::snap (const SkCanvas* canvas, float v)
{
    const float scale = canvas->getLocalToDevice().rc (0, 0);
    if (! (scale > 0.0f))
        return v;
    return std::round (v * scale) / scale;
}
