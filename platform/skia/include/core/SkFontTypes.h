#pragma once
// Small enumerations of the text interfaces.

/// How text bytes are to be read.
enum class SkTextEncoding
{
    kUTF8,
    kUTF16,
    kUTF32,
    kGlyphID,
};

/// Outline hinting asked for; outlines are never hinted here.
enum class SkFontHinting
{
    kNone,
    kSlight,
    kNormal,
    kFull,
};
