#pragma once
// The closed set of typefaces the toolkit draws with, where each comes
// from, and the paragraph font collection that knows them by alias.

#include "include/core/SkTypeface.h"
#include "modules/skparagraph/include/FontCollection.h"
#include "QZProductTables.h" // TypeFaceNames: the aliases of ids 0 to 9, in id order

#include <cstdint>
#include <string>

/// Which typeface a text style names. Ids outside 0 to 10 are served as 0.
enum KRTTypeface : int32_t
{
    KRTTextRegular = 0,       ///< text font, weight 600, width 90
    KRTTextItalic = 1,        ///< text font, weight 500, width 90, slant -10
    KRTTextBold = 2,          ///< text font, weight 800, width 100
    KRTSymbols = 3,           ///< embedded symbol and numbers font
    KRTNumbers = 4,           ///< the same font, compressed set (stylistic set 2) and kerning
    KRTNumbersNarrow = 5,     ///< the same font, stylistic set 1
    KRTPluginSymbols = 6,     ///< embedded product symbol font
    KRTTextBoldNarrow = 7,    ///< text font, weight 800, width 60
    KRTTextBoldNumbers = 8,   ///< text font, weight 800, width 50
    KRTTextNarrowest = 9,     ///< text font, weight 500, width 50, slant -10
    KRTTextTableNumbers = 10, ///< text font, weight 550, width 80 (no alias)
};

/// Horizontal alignment: 0 left, 1 centre, 2 right. As a vertical placement
/// 2 means bottom and every other value centred.
enum KRTAlign : int32_t
{
    KRTAlignLeft = 0,
    KRTAlignCentre = 1,
    KRTAlignRight = 2,
};

/// The alias of an id: its TypeFaceNames entry for 0 to 9, else entry 0.
const char* KRTTypefaceAlias(KRTTypeface id);

/// A new reference to the id's typeface, made on its first request and
/// shared from then on (ids 3, 4 and 5 share one object). Null when the
/// font cannot be read. Any thread; the first request of an id opens its
/// font and allocates, later ones only take a reference.
sk_sp<SkTypeface> KRTTypefaceFind(KRTTypeface id);

/// The variable text font file: Inter with its weight and slant axes, found
/// through fontconfig (the installed Debian file when fontconfig does not
/// list it). Empty when neither exists. Allocates.
std::string KRTTextFontFile();

/// Opens the text font `file` (face 0) and makes its typeface at (weight,
/// width, slant) as a file-based id does. Null for a missing or unreadable
/// file (nothing is thrown or reported). Allocates.
sk_sp<SkTypeface> KRTMakeTextTypeface(const std::string& file, float weight, float width, float slant);

/// The process-wide paragraph font collection: the typefaces of ids 0 to 9
/// under their aliases, system fonts as the fallback. Built on the first
/// call (thread-safe), shared and read-only afterwards.
sk_sp<skia::textlayout::FontCollection> GlobalFontCollection();
