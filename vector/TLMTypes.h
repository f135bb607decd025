#pragma once
// Small value types of the vector library's signatures: complex values in the
// interleaved and split layouts, an interval, and the option enumerations.
// Plain aggregates; no allocation, usable from any thread.

#include <cstdint>

/** One interleaved complex value: real part, then imaginary part. An array of
    them is the interleaved layout (re, im, re, im, ...). T is float or double. */
template <typename T>
struct TLMComplex
{
    T real; ///< real part
    T imag; ///< imaginary part
};

/** A split complex vector: two separate arrays of real and imaginary parts.
    The pair does not own the arrays; a pair passed as const still names arrays
    a kernel may write. T is float or double. */
template <typename T>
struct TLMSplitComplex
{
    T* realp; ///< array of real parts
    T* imagp; ///< array of imaginary parts
};

/** A closed interval (lo, hi). Mappings between ranges use the span hi - lo;
    lo < hi is not required. T is float, double or unsigned. */
template <typename T>
struct TLMRange
{
    T lo; ///< low end
    T hi; ///< high end
};

/** Rounding of conversions to integer types. Functions test only zero against
    non-zero: any non-zero value acts as Nearest. */
enum class vTLM_RoundingMode : std::int32_t
{
    Truncate = 0, ///< toward zero
    Nearest = 1   ///< to the nearest integer
};

/** Which index the extreme-value searches report among equal extremes. Any
    non-zero value acts as Last. */
enum class vTLM_Index_Location : std::int32_t
{
    First = 0, ///< lowest index among equal extremes
    Last = 1   ///< highest index among equal extremes
};

/** Order of the sort-index function. Any non-zero value acts as Descending. */
enum class vTLM_vSortIndex_Type : std::int32_t
{
    Ascending = 0,
    Descending = 1
};

/** Form of the Hann window. Any non-zero value acts as Plain. */
enum class vTLM_vHann_Type : std::int32_t
{
    Scaled = 0, ///< window multiplied by 2.0
    Plain = 1   ///< window as computed
};
