#pragma once
// Arguments for making a typeface from another: face index and a position
// on the font's variation axes.

#include "include/core/SkTypes.h"

/// Which face of a collection, where on the variation axes, which palette.
/// Holds pointers to the caller's arrays: keep them alive while it is used.
struct SkFontArguments
{
    struct VariationPosition
    {
        struct Coordinate
        {
            SkFourByteTag axis;
            float value;
        };
        const Coordinate* coordinates = nullptr;
        int coordinateCount = 0;
    };
    struct Palette
    {
        struct Override
        {
            uint16_t index;
            uint32_t color;
        };
        int index = 0;
        const Override* overrides = nullptr;
        int overrideCount = 0;
    };

    SkFontArguments& setCollectionIndex(int index) { collectionIndex_ = index; return *this; }
    SkFontArguments& setVariationDesignPosition(VariationPosition position) { position_ = position; return *this; }
    SkFontArguments& setPalette(Palette palette) { palette_ = palette; return *this; }
    int getCollectionIndex() const { return collectionIndex_; }
    VariationPosition getVariationDesignPosition() const { return position_; }
    Palette getPalette() const { return palette_; }

private:
    int collectionIndex_ = 0;
    VariationPosition position_;
    Palette palette_;
};
