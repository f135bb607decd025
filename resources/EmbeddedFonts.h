#pragma once
// The two symbol fonts built into the plug-in. Their bytes are constant
// arrays in the plug-in's read-only data: hand them to a font engine without
// copying (they live as long as the loaded plug-in) and never write them.

#include <cstddef>

/** A font file embedded in the plug-in: `size` bytes from `data`. Constant,
    readable from any thread. */
struct EmbeddedFont
{
    const unsigned char* data;
    std::size_t size;
};

namespace EmbeddedFonts
{
/** The symbol and numbers font, TrueType outlines: family "Tlm Symbols",
    style "Regular", PostScript name "TlmSymbols-Regular", typographic family
    "Tlm Numbers" / "Compressed Regular". Figures, signs, the letters of unit
    texts, units and the toolbar icons; 'tnum' gives the ten figures one
    advance, 'ss01' narrow figures and signs. */
extern const EmbeddedFont tlmNumbersCompressed;

/** The product symbol font, CFF outlines: family "Quarvel Symbols", style
    "Regular", PostScript name "QuarvelSymbols-Regular"; the product signs on
    the letters A to F. */
extern const EmbeddedFont tlmPluginSymbols;
} // namespace EmbeddedFonts
