#pragma once
// Small value types of the paragraph interface.

#include "include/core/SkRect.h"

#include <cstddef>
#include <cstdint>

namespace skia
{
namespace textlayout
{
enum class TextAlign { kLeft, kRight, kCenter, kJustify, kStart, kEnd };
enum class TextDirection { kRtl, kLtr };
enum class Affinity { kUpstream, kDownstream };
enum class RectHeightStyle { kTight, kMax, kIncludeLineSpacingMiddle, kIncludeLineSpacingTop,
                             kIncludeLineSpacingBottom, kStrut };
enum class RectWidthStyle { kTight, kMax };

/// A text index (UTF-16 units) and which side of it a caret belongs to.
struct PositionWithAffinity
{
    int32_t position;
    Affinity affinity;
    PositionWithAffinity() : position(0), affinity(Affinity::kDownstream) {}
    PositionWithAffinity(int32_t p, Affinity a) : position(p), affinity(a) {}
};

/// A box of laid-out text and the direction of the text in it.
struct TextBox
{
    SkRect rect;
    TextDirection direction;
    TextBox(SkRect r, TextDirection d) : rect(r), direction(d) {}
};

/// A half-open range [start, end).
template <typename T>
struct SkRange
{
    SkRange() : start(), end() {}
    SkRange(T s, T e) : start(s), end(e) {}
    T start, end;
    T width() const { return end - start; }
    bool operator==(const SkRange& o) const { return start == o.start && end == o.end; }
};
} // namespace textlayout
} // namespace skia
