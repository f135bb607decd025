#pragma once
// The special float values the tests feed to code that must survive them.

#include <limits>

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();
inline constexpr float kMinusInf = -std::numeric_limits<float>::infinity();
