#pragma once
// A table-driven checker for the block kernels: each kernel is described once
// as a Case (its array arguments, how to call it, and a scalar reference
// written from its contract), and one generic check runs every case over
// lengths 0 to 40, around 64 and 96, and a large odd length, with every array aligned, every
// array one element off, and each array alone one element off, then with
// each permitted destination aliasing its source. Results must match the
// reference to the bit (any NaN matches any NaN); memory around every array
// must stay untouched and sources unchanged.

#include "vector/TLMSIMD.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <immintrin.h>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kernelcheck
{
/** How the kernel uses an array argument. */
enum class Role
{
    In,   ///< read only: must be unchanged afterwards
    Out,  ///< written
    InOut ///< read and written
};

using Rng = std::mt19937;

template <typename T>
struct Arg
{
    Role role;
    /** Number of elements of the array for a call with count n. */
    std::function<std::size_t(unsigned n)> length;
    /** Initial element values (also for Out arrays, so that an element the
        kernel fails to write shows). */
    std::function<T(Rng&)> value;
};

template <typename T>
struct Case
{
    std::string name;
    std::vector<Arg<T>> args;
    /** Calls the kernel on the arrays, in argument order. */
    std::function<void(const TLMSIMD&, T* const* arrays, unsigned n)> run;
    /** Computes the expected results into the arrays. */
    std::function<void(T* const* arrays, unsigned n)> reference;
    /** (destination, source) argument pairs that may name one array. */
    std::vector<std::pair<int, int>> aliases;
    /** Lengths to run; empty: 0 .. 40, 63 .. 65, 95 .. 97 and 1001. */
    std::vector<unsigned> lengths;
};

/** Parameterised fixtures: instantiate with a table of cases; each case is
    checked against TLMSSE41. */
class FloatKernels : public ::testing::TestWithParam<Case<float>> {};
class DoubleKernels : public ::testing::TestWithParam<Case<double>> {};
class IntKernels : public ::testing::TestWithParam<Case<int>> {};

/** Test names from case names. */
struct CaseName
{
    template <typename P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const
    {
        return info.param.name;
    }
};

template <typename T>
inline void PrintTo(const Case<T>& c, std::ostream* os)
{
    *os << c.name;
}

/** Runs one case through every length, layout and alias; reports failures
    through GoogleTest. */
template <typename T>
void check(const TLMSIMD& kernels, const Case<T>& c);

// ---- Value generators ------------------------------------------------------

/** Mostly uniform in [-8, 8], with zeros of both signs, integers, halves,
    infinities, NaN, denormals and extremes mixed in. */
template <typename T> std::function<T(Rng&)> general();
/** As general() without infinities and NaN. */
template <typename T> std::function<T(Rng&)> finite();
/** Uniform in [lo, hi], with the integers and halves of that range and NaN
    (when withNaN) mixed in. */
template <typename T> std::function<T(Rng&)> within(T lo, T hi, bool withNaN = true);
/** Integers over the whole range, with the extremes mixed in. */
std::function<int(Rng&)> integers();
template <> std::function<int(Rng&)> general<int>();

// ---- Argument shorthands ---------------------------------------------------

template <typename T>
Arg<T> input(std::function<T(Rng&)> value = general<T>(), std::function<std::size_t(unsigned)> length = nullptr)
{
    if (!length)
        length = [](unsigned n) { return std::size_t(n); };
    return {Role::In, length, value};
}

template <typename T>
Arg<T> output(std::function<std::size_t(unsigned)> length = nullptr)
{
    if (!length)
        length = [](unsigned n) { return std::size_t(n); };
    return {Role::Out, length, general<T>()};
}

template <typename T>
Arg<T> inOut(std::function<T(Rng&)> value = general<T>(), std::function<std::size_t(unsigned)> length = nullptr)
{
    if (!length)
        length = [](unsigned n) { return std::size_t(n); };
    return {Role::InOut, length, value};
}

/** Reduction results: one element whatever n is. */
inline std::size_t one(unsigned)
{
    return 1;
}

// ---- Reference helpers -----------------------------------------------------

/** The packed reciprocal estimate the float division kernels refine. */
inline float reciprocalEstimate(float x)
{
    return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x)));
}

/** Element count of the main loop for block size b. */
inline unsigned blocked(unsigned n, unsigned b)
{
    return n - n % b;
}

/** Lanes of one 16-byte vector. */
template <typename T> constexpr unsigned kLanes = 16 / sizeof(T);

/** Horizontal sum of lanes in the kernels' grouping: (s0 + s1) + (s2 + s3)
    for float, s0 + s1 for double. */
template <typename T>
T horizontalSum(const T* lanes)
{
    if constexpr (kLanes<T> == 4)
        return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    else
        return lanes[0] + lanes[1];
}

// ---- Element-wise cases ----------------------------------------------------

template <typename T> using Run = std::function<void(const TLMSIMD&, T* const* arrays, unsigned n)>;

template <typename F, typename T, std::size_t... K>
T applyAt(const F& form, T* const* arrays, unsigned i, std::index_sequence<K...>)
{
    return form(arrays[K][i]...);
}

/** A kernel with NIn sources and one destination (the last argument), which
    may be any of the sources: elements below the blocked length (block B)
    follow mainForm, the rest tailForm. */
template <typename T, std::size_t NIn, typename Main, typename Tail>
Case<T> elementwise(std::string name, Run<T> run, unsigned block, Main mainForm, Tail tailForm,
                    std::function<T(Rng&)> values = general<T>())
{
    Case<T> c;
    c.name = std::move(name);
    for (std::size_t k = 0; k < NIn; ++k)
        c.args.push_back(input<T>(values));
    c.args.push_back(output<T>());
    c.run = std::move(run);
    c.reference = [block, mainForm, tailForm](T* const* a, unsigned n) {
        const unsigned nb = blocked(n, block);
        for (unsigned i = 0; i < n; ++i)
            a[NIn][i] = i < nb ? applyAt(mainForm, a, i, std::make_index_sequence<NIn>())
                               : applyAt(tailForm, a, i, std::make_index_sequence<NIn>());
    };
    for (std::size_t k = 0; k < NIn; ++k)
        c.aliases.emplace_back(int(NIn), int(k));
    return c;
}

/** As above, with one formula for the main loop and the tail. */
template <typename T, std::size_t NIn, typename Form>
Case<T> elementwise(std::string name, Run<T> run, Form form, std::function<T(Rng&)> values = general<T>())
{
    return elementwise<T, NIn>(std::move(name), std::move(run), 1, form, form, std::move(values));
}

// ---- Cases every kernel set shares -----------------------------------------

/** Element-wise cases whose results every kernel set gives to the bit (plain
    single operations, sign bits, fixed-direction roundings, fill, clear,
    swap and de-interleaving); the float and double forms. */
template <typename T> std::vector<Case<T>> setIndependentCases();
/** How a kernel set rounds its table look-ups: the position x * scale +
    offset, a point on a line base + slope * f, and the parabola through
    A[k-1], A[k], A[k+1] at k + x. */
template <typename T>
struct TableRules
{
    std::function<T(T x, T scale, T offset)> position;
    std::function<T(T f, T slope, T base)> line;
    std::function<T(const T* A, int k, T x)> parabola;
    /** The parabola past the last whole block of 128 bytes (32 floats, 16
        doubles) where a set rounds it differently there; empty: the same. */
    std::function<T(const T* A, int k, T x)> parabolaTail;
};
/** vInterpQuad, vTabi and vTabiExtrp (several table lengths, both ends hit,
    an empty table) with the given rounding rules. */
template <typename T> std::vector<Case<T>> tableLookUpCases(const TableRules<T>& rules);
/** max(p, q) and min(p, q) by the vector instructions' rule: the second
    operand wins on NaN and on equal values. */
template <typename T> T maxOf(T p, T q) { return p > q ? p : q; }
template <typename T> T minOf(T p, T q) { return p < q ? p : q; }
/** vMax, vMaxMag, vClip, vThreshold and vThreshSignedConst, which select by
    ordered comparisons alike in every 256-bit set. */
template <typename T> std::vector<Case<T>> selectionCases();
/** Lane sums of one 32-byte vector in the 256-bit sets' tree: ((v0 + v1) +
    (v2 + v3)) + ((v4 + v5) + (v6 + v7)) for 8 lanes, (v0 + v1) + (v2 + v3)
    for 4. */
template <typename T>
T tree(const T* v)
{
    if constexpr (sizeof(T) == 4)
        return ((v[0] + v[1]) + (v[2] + v[3])) + ((v[4] + v[5]) + (v[6] + v[7]));
    else
        return (v[0] + v[1]) + (v[2] + v[3]);
}
/** Whether a set fuses a product into the following sum. */
enum class Fusion
{
    Separate, ///< every product rounded before it is added
    Fused     ///< the steps the 256-bit sets with FMA fuse
};
/** The multiply-add family and the crossfade of the 256-bit sets, with
    32-byte steps, with or without their fused steps. */
template <typename T> std::vector<Case<T>> compoundCases(Fusion fusion);
/** mean, sumSq, meanSq, dotProduct and dotProduct2 of the 256-bit sets:
    their accumulators, lane combinations, lane tree and tail, with each term
    fused into its sum or rounded before it is added. */
template <typename T> std::vector<Case<T>> reductionCases(Fusion fusion);
/** vTri, vSignSplit and vTriNorm of the 256-bit sets, whose block parts
    and tails round or split by different rules. */
template <typename T> std::vector<Case<T>> waveShapeCases();
/** zvAdd, zvMul and the accumulating zvMulAdd and zvMulAdd2 of the 256-bit
    sets in every layout, with their block and tail orders, fused or not.
    The split zvMulAdd's block part covers n rounded down to splitAddStep,
    zvMulAdd2's n rounded down to twoProductsStep (0: one 32-byte vector). */
template <typename T>
std::vector<Case<T>> complexCases(Fusion fusion, unsigned splitAddStep = 8, unsigned twoProductsStep = 0);
/** svDiv, vDiv, vRec and vsDiv of the 256-bit sets: float block parts from
    the reciprocal estimate and one correction, fused or not; the tails
    divide, vsDiv's by the rounded reciprocal after an odd first element. */
template <typename T> std::vector<Case<T>> divisionCases(Fusion fusion);
/** vDownsample and vDownsample2 (factors 1 to 3, several filter lengths):
    every output summed on its own, s = 0, then s + sample * tap in tap
    order, each product fused into the sum or rounded before it is added;
    each source of vDownsample2 gives what vDownsample gives on it. */
template <typename T> std::vector<Case<T>> decimationCases(Fusion fusion);
/** The wide sets' table look-up rules. Fused: p = fma(x, s, o), points
    fma(f, slope, base), the parabola as fma(0.5, s, -u) with s = fma(f2 - f,
    A[k-1], (f2 + f) A[k+1]) and u = fma(f2, A[k], -A[k]). Separate: each
    product rounded before it is added (and then the parabola rounds
    differently in the tail). */
template <typename T> TableRules<T> wideTableRules(Fusion fusion);
/** vPoly of the wide sets (no coefficient, one, several, more than the
    broadcast table holds): ascending powers, each term fused or rounded into
    its sum, below n rounded down to step (the main loop's elements; one
    32-byte vector unless given); after it the first (N - 1) mod 4 terms so,
    then groups of four separate products. */
template <typename T> std::vector<Case<T>> polynomialCases(Fusion fusion, unsigned step = 32 / sizeof(T));
/** vConv of the wide sets, forwards and backwards, several tap counts: block
    outputs (below n rounded down to one 32-byte vector) sum tap blocks lane
    by lane and meet in the lane tree, then add the remaining taps; the
    outputs after the last block are sequential sums, whose double form takes
    its taps in rounded pairs where tailInPairs says so, except that with
    wideLanes W (16 or 8; 0 for none) and at least 4W taps they sum groups of
    4W taps in four W-lane accumulators met as ((Q1 + Q0) + Q2) + Q3, folded
    half onto half down to four lanes, summed as (V0 + V2) + (V1 + V3), and
    then add the remaining taps. */
template <typename T>
std::vector<Case<T>> convolutionCases(Fusion fusion, bool tailInPairs, unsigned wideLanes = 0);
/** The integer forms of vsAdd and vsMul, which wrap modulo 2^32. */
std::vector<Case<int>> wrappingIntegerCases();

/** An interleaved array of T viewed as complex values. */
template <typename T>
TLMComplex<T>* complexArray(T* p)
{
    return reinterpret_cast<TLMComplex<T>*>(p);
}
template <typename T>
const TLMComplex<T>* complexArray(const T* p)
{
    return reinterpret_cast<const TLMComplex<T>*>(p);
}

/** Length of an interleaved array of n complex values. */
inline std::size_t twice(unsigned n)
{
    return 2 * std::size_t(n);
}
} // namespace kernelcheck
