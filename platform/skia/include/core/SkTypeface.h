#pragma once
// A typeface: one face of a font file, at one position on its variation axes.

#include "include/core/SkData.h"
#include "include/core/SkFontArguments.h"
#include "include/core/SkFontStyle.h"
#include "include/core/SkRefCnt.h"
#include "include/core/SkString.h"
#include "include/core/SkTypes.h"

#include <memory>

namespace sk_text { struct Face; }

/// What one variation axis of a font spans.
struct SkFontParameters
{
    struct Variation
    {
        struct Axis
        {
            SkFourByteTag tag;
            float min;
            float def;
            float max;
        };
    };
};

/// An immutable typeface, shared by reference count and usable from any
/// thread at once (shaping, measuring and outlines read only immutable
/// font tables). Made by SkFontMgr or by makeClone.
///
/// The width axis 'wdth' of a font that lacks it is emulated: the typeface
/// then scales every advance, outline and horizontal measure by wdth/100,
/// so shaping, measuring, drawing and paragraphs agree.
class SkTypeface : public SkRefCnt
{
public:
    ~SkTypeface() override;

    /// A typeface over the same font data with other arguments (face index,
    /// variation coordinates; axes the font has are clamped to their range,
    /// 'wdth' is emulated when missing, other unknown axes are ignored).
    /// Null when the face index does not exist. Allocates.
    sk_sp<SkTypeface> makeClone(const SkFontArguments& args) const;

    /// The family name FreeType reports (the typographic family when the
    /// font has one).
    void getFamilyName(SkString* name) const;
    /// Weight, width and slant read from the font (after variations).
    SkFontStyle fontStyle() const;
    /// A number no other live typeface has.
    uint32_t uniqueID() const { return id_; }
    int countGlyphs() const;
    /// The glyph of a code point; 0 when the font lacks it.
    SkGlyphID unicharToGlyph(SkUnichar unichar) const;
    /// Fills up to `count` axes (when `axes` is not null); returns the
    /// number of variation axes of the font.
    int getVariationDesignParameters(SkFontParameters::Variation::Axis axes[], int count) const;
    /// Fills up to `count` coordinates of this typeface's position (when not
    /// null); returns the number of axes of the font.
    int getVariationDesignPosition(SkFontArguments::VariationPosition::Coordinate coords[], int count) const;

    /// Equal when both are the same object (or both null).
    static bool Equal(const SkTypeface* a, const SkTypeface* b) { return a == b; }

    /// Stand-in internals for the text implementation.
    const sk_text::Face& face() const { return *face_; }
    explicit SkTypeface(std::unique_ptr<sk_text::Face> face);

private:
    std::unique_ptr<sk_text::Face> face_;
    uint32_t id_;
};
