#pragma once

// The window's background drawings, read from the drawing data once it
// carries them; until then each layout is a plain wash of its theme colour.

#include "KRTLanguage.h"
#include "QZProductTables.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkColor.h"

/** Draws one layout's background and labels. Message thread. */
struct KRTLayoutDrawings
{
    /** Draws the main (`advanced` false) or the advanced layout in
        `language`, dark when `dark`. */
    static void draw (SkCanvas* canvas, [[maybe_unused]] bool advanced, [[maybe_unused]] KRTLanguage::Language language, bool dark)
    {
        const TLMRGBColor wash = dark ? QZ_WashColor_Dark : QZ_WashColor;
        canvas->drawColor (SkColorSetARGB (255, (U8CPU) (wash.red * 255.0f + 0.5f), (U8CPU) (wash.green * 255.0f + 0.5f),
                                           (U8CPU) (wash.blue * 255.0f + 0.5f)));
    }
};
