/*
 * Draws texts through the KRT text functions and appends each one, with its box and colour, to
 * `texts`. `find` searches that record in order, and the pointer it returns stays valid only until
 * the vector next grows or is cleared.
 */
#include "TLMDrawnTexts.h"

#include "ui/KRTDrawText.h"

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
