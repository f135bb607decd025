#pragma once
// Weight, width and slant of a typeface, as font matching asks for them.

#include <cstdint>

/// Weight (100 to 1000), width class (1 to 9) and slant of a face. A value.
class SkFontStyle
{
public:
    enum Weight { kThin_Weight = 100, kLight_Weight = 300, kNormal_Weight = 400, kMedium_Weight = 500,
                  kSemiBold_Weight = 600, kBold_Weight = 700, kExtraBold_Weight = 800, kBlack_Weight = 900 };
    enum Width { kCondensed_Width = 3, kNormal_Width = 5, kExpanded_Width = 7 };
    enum Slant { kUpright_Slant, kItalic_Slant, kOblique_Slant };

    constexpr SkFontStyle(int weight, int width, Slant slant) : weight_(weight), width_(width), slant_(slant) {}
    constexpr SkFontStyle() : SkFontStyle(kNormal_Weight, kNormal_Width, kUpright_Slant) {}

    int weight() const { return weight_; }
    int width() const { return width_; }
    Slant slant() const { return slant_; }
    bool operator==(const SkFontStyle& o) const
    {
        return weight_ == o.weight_ && width_ == o.width_ && slant_ == o.slant_;
    }

    static constexpr SkFontStyle Normal() { return SkFontStyle(); }
    static constexpr SkFontStyle Bold() { return SkFontStyle(kBold_Weight, kNormal_Width, kUpright_Slant); }
    static constexpr SkFontStyle Italic() { return SkFontStyle(kNormal_Weight, kNormal_Width, kItalic_Slant); }

private:
    int weight_;
    int width_;
    Slant slant_;
};
