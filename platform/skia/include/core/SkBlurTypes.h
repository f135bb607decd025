#pragma once
// Kinds of blur a mask filter can apply.

/// Only the normal blur is supported: the shape's coverage is blurred inside and out.
enum SkBlurStyle
{
    kNormal_SkBlurStyle,
};
