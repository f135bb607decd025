#pragma once
// How a shape is drawn: colour or shader, fill or stroke, blend mode, effects.

#include "include/core/SkBlendMode.h"
#include "include/core/SkColor.h"
#include "include/core/SkImageFilter.h"
#include "include/core/SkMaskFilter.h"
#include "include/core/SkPathEffect.h"
#include "include/core/SkShader.h"

/// Drawing attributes. Defaults: black, opaque, fill, no anti-aliasing,
/// stroke width 0 (a hairline: one device pixel at any scale), butt caps,
/// miter joins with limit 4, source-over blending, no effects. A plain value
/// type; effects are shared by reference.
class SkPaint
{
public:
    enum Style
    {
        kFill_Style,
        kStroke_Style,
        kStrokeAndFill_Style,
    };
    enum Cap
    {
        kButt_Cap,
        kRound_Cap,
        kSquare_Cap,
    };
    enum Join
    {
        kMiter_Join,
        kRound_Join,
        kBevel_Join,
    };

    SkPaint() = default;
    explicit SkPaint(SkColor color) : color_(color) {}

    bool isAntiAlias() const { return antiAlias_; }
    void setAntiAlias(bool aa) { antiAlias_ = aa; }

    SkColor getColor() const { return color_; }
    void setColor(SkColor color) { color_ = color; }
    /// Colour alpha, 0 to 255.
    uint8_t getAlpha() const { return uint8_t(SkColorGetA(color_)); }
    float getAlphaf() const { return getAlpha() / 255.0f; }
    void setAlpha(U8CPU a) { color_ = SkColorSetA(color_, a); }
    /// Alpha 0 to 1, rounded to the nearest 8-bit step; values outside are clamped.
    void setAlphaf(float a);
    /// Sets alpha and colour channels at once.
    void setARGB(U8CPU a, U8CPU r, U8CPU g, U8CPU b) { color_ = SkColorSetARGB(a, r, g, b); }

    Style getStyle() const { return style_; }
    void setStyle(Style style) { style_ = style; }
    /// Sets kStroke_Style (true) or kFill_Style (false).
    void setStroke(bool stroke) { style_ = stroke ? kStroke_Style : kFill_Style; }

    SkScalar getStrokeWidth() const { return strokeWidth_; }
    /// Stroke width in local units; 0 is a hairline. Negative and NaN values are ignored.
    void setStrokeWidth(SkScalar width) { if (width >= 0) strokeWidth_ = width; }
    SkScalar getStrokeMiter() const { return miterLimit_; }
    /// Miter limit (ratio of miter length to stroke width); negative and NaN values are ignored.
    void setStrokeMiter(SkScalar limit) { if (limit >= 0) miterLimit_ = limit; }
    Cap getStrokeCap() const { return cap_; }
    void setStrokeCap(Cap cap) { cap_ = cap; }
    Join getStrokeJoin() const { return join_; }
    void setStrokeJoin(Join join) { join_ = join; }

    SkBlendMode getBlendMode() const { return blendMode_; }
    void setBlendMode(SkBlendMode mode) { blendMode_ = mode; }

    SkShader* getShader() const { return shader_.get(); }
    sk_sp<SkShader> refShader() const { return shader_; }
    void setShader(sk_sp<SkShader> shader) { shader_ = std::move(shader); }
    SkMaskFilter* getMaskFilter() const { return maskFilter_.get(); }
    void setMaskFilter(sk_sp<SkMaskFilter> filter) { maskFilter_ = std::move(filter); }
    SkImageFilter* getImageFilter() const { return imageFilter_.get(); }
    void setImageFilter(sk_sp<SkImageFilter> filter) { imageFilter_ = std::move(filter); }
    SkPathEffect* getPathEffect() const { return pathEffect_.get(); }
    void setPathEffect(sk_sp<SkPathEffect> effect) { pathEffect_ = std::move(effect); }

private:
    sk_sp<SkShader> shader_;
    sk_sp<SkMaskFilter> maskFilter_;
    sk_sp<SkImageFilter> imageFilter_;
    sk_sp<SkPathEffect> pathEffect_;
    SkColor color_ = SK_ColorBLACK;
    SkScalar strokeWidth_ = 0;
    SkScalar miterLimit_ = 4;
    SkBlendMode blendMode_ = SkBlendMode::kSrcOver;
    Style style_ = kFill_Style;
    Cap cap_ = kButt_Cap;
    Join join_ = kMiter_Join;
    bool antiAlias_ = false;
};
