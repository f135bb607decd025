// Cases whose per-element results every kernel set shares to the bit: plain
// single operations, sign-bit operations, roundings with a fixed direction,
// data movement and the wrapping integer forms; the table look-ups, whose
// rounding each set gives as a few rules; and the models of the wide sets,
// parameterised by the steps in which those sets differ. Each kernel set's
// test runs them against its own object.

#include "KernelCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <climits>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <tuple>

namespace kernelcheck
{
// Cases whose reference is the plain scalar operation on each element. The count given to
// elementwise matches the number of arguments its reference lambda takes.
template <typename T>
std::vector<Case<T>> setIndependentCases()
{
    std::vector<Case<T>> cases;
    cases.push_back(elementwise<T, 2>("vAdd", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vAdd(a[0], a[1], a[2], n); },
                                      [](T x, T y) { return x + y; }));
    cases.push_back(elementwise<T, 2>("vSub", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vSub(a[0], a[1], a[2], n); },
                                      [](T x, T y) { return x - y; }));
    cases.push_back(elementwise<T, 2>("vMul", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vMul(a[0], a[1], a[2], n); },
                                      [](T x, T y) { return x * y; }));
    cases.push_back(elementwise<T, 1>("vSq", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vSq(a[0], a[1], n); },
                                      [](T x) { return x * x; }));
    cases.push_back(elementwise<T, 1>("vAbs", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vAbs(a[0], a[1], n); },
                                      [](T x) { return std::fabs(x); }));
    cases.push_back(elementwise<T, 1>("vNeg", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vNeg(a[0], a[1], n); },
                                      [](T x) { return -x; }));
    cases.push_back(elementwise<T, 2>(
        "vCopySign", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vCopySign(a[0], a[1], a[2], n); },
        [](T x, T y) { return std::copysign(x, y); }));
    cases.push_back(elementwise<T, 1>("vFloor", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vFloor(a[0], a[1], n); },
                                      [](T x) { return std::floor(x); }));
    // x - trunc(x) keeps the sign of x: -1.25 gives -0.25 and 2.75 gives 0.75.
    cases.push_back(elementwise<T, 1>("vFrac", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vFrac(a[0], a[1], n); },
                                      [](T x) { return x - std::trunc(x); }));

    // The largest magnitude passes over NaN (the values mix in NaN and both
    // infinities); it is 0 for no element.
    Case<T> largest;
    largest.name = "maxMag";
    largest.args = {input<T>(), output<T>(one)};
    largest.run = [](const TLMSIMD& k, T* const* a, unsigned n) { k.maxMag(a[0], a[1], n); };
    // fabs(NaN) > best is false, so a NaN never replaces best. An infinity does replace it and
    // then stays. For example {NaN, -3, 2} gives 3.
    largest.reference = [](T* const* a, unsigned n) {
        T best = T(0);
        for (unsigned i = 0; i < n; ++i)
            if (std::fabs(a[0][i]) > best)
                best = std::fabs(a[0][i]);
        a[1][0] = best;
    };
    cases.push_back(largest);

    // The smallest magnitude is NaN when any element is; infinities alone
    // (the last input) are ordinary magnitudes. +inf for no element.
    const auto someInfinite = [values = finite<T>()](Rng& rng) {
        const T v = values(rng);
        return v > T(7.5) ? std::numeric_limits<T>::infinity() : v < T(-7.5) ? -std::numeric_limits<T>::infinity() : v;
    };
    // Three minMag cases, alike except for the value source, named by the suffix.
    for (const auto& [suffix, values] : {std::pair{"", general<T>()}, std::pair{"_finite", finite<T>()},
                                         std::pair{"_infinities", std::function<T(Rng&)>(someInfinite)}})
    {
        Case<T> smallest;
        smallest.name = std::string("minMag") + suffix;
        smallest.args = {input<T>(values), output<T>(one)};
        smallest.run = [](const TLMSIMD& k, T* const* a, unsigned n) { k.minMag(a[0], a[1], n); };
        // Starting from +inf, each step takes the smaller magnitude. A NaN element turns best into
        // NaN, and the isnan(best) test keeps it NaN from then on. {2, -0.5, inf} gives 0.5; {1,
        // NaN, 0} gives NaN.
        smallest.reference = [](T* const* a, unsigned n) {
            T best = std::numeric_limits<T>::infinity();
            for (unsigned i = 0; i < n; ++i)
                best = std::isnan(a[0][i]) || std::isnan(best) ? std::numeric_limits<T>::quiet_NaN()
                                                                : std::min(best, T(std::fabs(a[0][i])));
            a[1][0] = best;
        };
        cases.push_back(smallest);
    }

    // In-place forms: the destination is also the first operand.
    auto inPlace = [](std::string name, Run<T> run, auto form) {
        Case<T> c;
        c.name = std::move(name);
        c.args = {input<T>(), inOut<T>()};
        c.run = std::move(run);
        c.reference = [form](T* const* a, unsigned n) {
            for (unsigned i = 0; i < n; ++i)
                a[1][i] = form(a[1][i], a[0][i]);
        };
        return c;
    };
    cases.push_back(inPlace("vAdd_inPlace", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vAdd(a[0], a[1], n); },
                            [](T d, T x) { return d + x; }));
    cases.push_back(inPlace("vMul_inPlace", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vMul(a[0], a[1], n); },
                            [](T d, T x) { return d * x; }));
    Case<T> square;
    square.name = "vSq_inPlace";
    square.args = {inOut<T>()};
    square.run = [](const TLMSIMD& k, T* const* a, unsigned n) { k.vSq(a[0], n); };
    // One inOut argument, squared where it stands.
    square.reference = [](T* const* a, unsigned n) {
        for (unsigned i = 0; i < n; ++i)
            a[0][i] = a[0][i] * a[0][i];
    };
    cases.push_back(square);

    Case<T> fill;
    fill.name = "vFill";
    fill.args = {output<T>()};
    // 3.25 is exact in both float and double, so each element must equal it exactly.
    fill.run = [](const TLMSIMD& k, T* const* a, unsigned n) { k.vFill(a[0], T(3.25), n); };
    fill.reference = [](T* const* a, unsigned n) { std::fill(a[0], a[0] + n, T(3.25)); };
    cases.push_back(fill);
    // The copy of fill keeps its single output argument; only the name, run and reference change.
    Case<T> clear = fill;
    clear.name = "vClr";
    clear.run = [](const TLMSIMD& k, T* const* a, unsigned n) { k.vClr(a[0], n); };
    clear.reference = [](T* const* a, unsigned n) { std::fill(a[0], a[0] + n, T(0)); };
    cases.push_back(clear);

    // De-interleaving, on arrays of 2n values.
    for (const bool asComplex : {false, true})
    {
        Case<T> toReal;
        toReal.name = asComplex ? "vComplexToReal_complexValues" : "vComplexToReal_interleaved";
        toReal.args = {input<T>(general<T>(), twice), output<T>(), output<T>()};
        toReal.run = [asComplex](const TLMSIMD& k, T* const* a, unsigned n) {
            if (asComplex)
                k.vComplexToReal(complexArray(a[0]), a[1], a[2], n);
            else
                k.vComplexToReal(a[0], a[1], a[2], n);
        };
        toReal.reference = [](T* const* a, unsigned n) {
            for (unsigned i = 0; i < n; ++i)
            {
                a[1][i] = a[0][2 * i];
                a[2][i] = a[0][2 * i + 1];
            }
        };
        cases.push_back(toReal);
    }

    Case<T> swap;
    swap.name = "vSwap";
    swap.args = {inOut<T>(), inOut<T>()};
    swap.run = [](const TLMSIMD& k, T* const* a, unsigned n) { k.vSwap(a[0], a[1], n); };
    // Both arrays are inOut, so the reference exchanges the first n elements in place.
    swap.reference = [](T* const* a, unsigned n) { std::swap_ranges(a[0], a[0] + n, a[1]); };
    cases.push_back(swap);
    return cases;
}

// The table cases depend on the kernel set only through rules. The rules say how a position is
// formed, how a line and a parabola are evaluated, and whether the parabola's tail groups its
// terms differently.
template <typename T>
std::vector<Case<T>> tableLookUpCases(const TableRules<T>& rules)
{
    std::vector<Case<T>> cases;

    constexpr unsigned kQuadTable = 40;
    Case<T> quad;
    quad.name = "vInterpQuad";
    // A 40-entry table and positions drawn in [-2, 38.5]. The largest position gives k = 38 and
    // reads entries 37 to 39, still inside the table.
    quad.args = {input<T>(finite<T>(), [](unsigned) { return std::size_t(kQuadTable); }),
                 input<T>(within<T>(T(-2), T(kQuadTable - 1.5))), output<T>()};
    quad.run = [](const TLMSIMD& k, T* const* a, unsigned n) { k.vInterpQuad(a[0], a[1], a[2], n); };
    quad.reference = [rules](T* const* a, unsigned n) {
        // With a separate tail rule, elements below blocked(n, 128 / sizeof(T)) use rules.parabola
        // and the rest use rules.parabolaTail; that step is 32 floats or 16 doubles. Without a
        // tail rule, every element uses rules.parabola.
        const unsigned blocks = rules.parabolaTail ? blocked(n, 128 / sizeof(T)) : n;
        for (unsigned i = 0; i < n; ++i)
        {
            // trunc(b) as a 32-bit integer, at least 1: NaN and positions of
            // 2^31 or more convert to the integer indefinite, -2^31, so they
            // take 1 too.
            const T b = a[1][i];
            // For example b = 5.9 gives k = 5 and f = 0.9, and b = 0.7 gives k = 1 and f = -0.3. b
            // = -2 gives k = 1 and f = -3, so the parabola through entries 0 to 2 is extended.
            const int k = std::isnan(b) || b < T(1) || b >= T(2147483648.0) ? 1 : int(b);
            a[2][i] = (i < blocks ? rules.parabola : rules.parabolaTail)(a[0], k, b - T(k));
        }
    };
    // The output, argument 2, may share storage with the positions, argument 1.
    quad.aliases = {{2, 1}};
    cases.push_back(quad);

    // Positions too large for a 32-bit index, among ordinary ones: every set
    // reads entries 0 to 2 for them (an index wrapped before a gather reads
    // far outside the table).
    Case<T> beyond = quad;
    beyond.name = "vInterpQuad_positionsBeyond2To31";
    // Half the draws (pick 0 to 7 out of 0 to 15) take a value from kBeyond, the other half an
    // ordinary position. In the reference every kBeyond value gets k = 1, including -inf and -3e9,
    // which lie below 1. Then f = b - 1 is huge or infinite.
    beyond.args[1] = input<T>([inside = within<T>(T(-2), T(kQuadTable - 1.5))](Rng& rng) {
        static const T kBeyond[] = {T(2147483648.0), T(2147483648.0) * T(1.5), T(3e9), T(1e20),
                                    std::numeric_limits<T>::max(), std::numeric_limits<T>::infinity(),
                                    -std::numeric_limits<T>::infinity(), T(-3e9)};
        const int pick = std::uniform_int_distribution<int>(0, 15)(rng);
        return pick < 8 ? kBeyond[pick] : inside(rng);
    });
    cases.push_back(beyond);

    // Look-ups at q = x * scale + offset for several table lengths; sources
    // span both ends of the table and hit 0 and M - 1 exactly.
    struct LookUp
    {
        unsigned length;
        bool extrapolate;
        T scale, offset;
    };
    // Each length runs with and without extrapolation. With sources in [-0.5, 1.5), length 17 and
    // scale 16 give q in [-8, 24), past both ends of 0 to 16, and x = 0.5 lands exactly on entry
    // 8. Length 1 with scale 3 and offset -1 gives q in [-2.5, 3.5).
    const LookUp lookUps[] = {{1, false, T(3), T(-1)},     {2, false, T(1), T(0)},
                              {3, false, T(2), T(0)},      {17, false, T(16), T(0)},
                              {17, false, T(2.5), T(-1.25)}, {1, true, T(3), T(-1)},
                              {2, true, T(1), T(0)},       {3, true, T(2), T(0)},
                              {17, true, T(16), T(0)},     {17, true, T(2.5), T(-1.25)}};
    for (const LookUp& l : lookUps)
    {
        Case<T> c;
        c.name = std::string(l.extrapolate ? "vTabiExtrp_" : "vTabi_") + std::to_string(l.length) + "_entries" +
                 (l.offset != T(0) ? "_offset" : "");
        // The table, argument 1, is sized to the configured length.
        c.args = {input<T>(within<T>(T(-0.5), T(1.5))),
                  input<T>(finite<T>(), [m = l.length](unsigned) { return std::size_t(m); }), output<T>()};
        c.run = [l](const TLMSIMD& k, T* const* a, unsigned n) {
            if (l.extrapolate)
                k.vTabiExtrp(a[0], l.scale, l.offset, a[1], l.length, a[2], n);
            else
                k.vTabi(a[0], l.scale, l.offset, a[1], l.length, a[2], n);
        };
        c.reference = [l, rules](T* const* a, unsigned n) {
            const T* t = a[1];
            const unsigned last = l.length - 1;
            const T top = T(last);
            // dl and du are the slopes of the first and last segments. A one-entry table has no
            // segments and uses slope 0, so extrapolating it gives t[0] for any finite q.
            const T dl = l.length >= 2 ? t[1] - t[0] : T(0);
            const T du = l.length >= 2 ? t[last] - t[last - 1] : T(0);
            for (unsigned i = 0; i < n; ++i)
            {
                // The set's own rule forms q, fused or not.
                const T q = rules.position(a[0][i], l.scale, l.offset);
                // NaN takes the lower branch: without extrapolation it gives t[0], and with
                // extrapolation the line returns NaN.
                if (q < T(0) || std::isnan(q))
                    a[2][i] = l.extrapolate ? rules.line(q, dl, t[0]) : t[0];
                else if (q >= top)
                    a[2][i] = l.extrapolate ? rules.line(q - top, du, t[last]) : t[last];
                else
                {
                    // q lies in [0, top) here, so k + 1 is at most last. Example: with length 3, q
                    // = 1.25 gives k = 1 and t[1] + 0.25 (t[2] - t[1]).
                    const unsigned k = unsigned(q);
                    a[2][i] = rules.line(q - T(k), t[k + 1] - t[k], t[k]);
                }
            }
        };
        // The output may share storage with the sources, argument 0.
        c.aliases = {{2, 0}};
        cases.push_back(c);
    }

    // An empty table is never read; the look-up writes zeros.
    for (const bool extrapolate : {false, true})
    {
        Case<T> empty;
        empty.name = extrapolate ? "vTabiExtrp_emptyTable" : "vTabi_emptyTable";
        // Length 0 both for the table argument and in the call; the reference expects n zeros.
        empty.args = {input<T>(), input<T>(finite<T>(), [](unsigned) { return std::size_t(0); }), output<T>()};
        empty.run = [extrapolate](const TLMSIMD& k, T* const* a, unsigned n) {
            if (extrapolate)
                k.vTabiExtrp(a[0], T(1), T(0), a[1], 0, a[2], n);
            else
                k.vTabi(a[0], T(1), T(0), a[1], 0, a[2], n);
        };
        empty.reference = [](T* const* a, unsigned n) { std::fill(a[2], a[2] + n, T(0)); };
        cases.push_back(empty);
    }
    return cases;
}

// Per-element selections whose references are built from maxOf and minOf.
template <typename T>
std::vector<Case<T>> selectionCases()
{
    std::vector<Case<T>> cases;
    cases.push_back(elementwise<T, 2>("vMax", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vMax(a[0], a[1], a[2], n); },
                                      [](T x, T y) { return maxOf(x, y); }));
    cases.push_back(elementwise<T, 2>(
        "vMaxMag", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vMaxMag(a[0], a[1], a[2], n); },
        [](T x, T y) { return maxOf(std::fabs(x), std::fabs(y)); }));
    // C++17 lambdas cannot capture structured bindings by name, so each lambda copies lo and hi
    // into init-captures.
    for (const auto& [lo, hi, label] : {std::tuple<T, T, const char*>{T(-1.5), T(2.25), "vClip"},
                                        std::tuple<T, T, const char*>{T(1), T(-1), "vClip_reversedRange"}})
        cases.push_back(elementwise<T, 1>(
            label, [lo = lo, hi = hi](const TLMSIMD& k, T* const* a, unsigned n) { k.vClip(a[0], lo, hi, a[1], n); },
            [lo = lo, hi = hi](T x) { return minOf(maxOf(lo, x), hi); }));
    const T t = T(0.5), c = T(2.5);
    cases.push_back(elementwise<T, 1>(
        "vThreshold", [t](const TLMSIMD& k, T* const* a, unsigned n) { k.vThreshold(a[0], t, a[1], n); },
        [t](T x) { return maxOf(t, x); }));
    cases.push_back(elementwise<T, 1>(
        "vThreshSignedConst",
        [t, c](const TLMSIMD& k, T* const* a, unsigned n) { k.vThreshSignedConst(a[0], t, c, a[1], n); },
        [t, c](T x) { return x >= t ? c : -c; }));
    return cases;
}

// References for the 256-bit sets. fusion decides whether each multiply-add is one fused step or a
// rounded product followed by an add.
template <typename T>
std::vector<Case<T>> compoundCases(Fusion fusion)
{
    // The 256-bit sets' steps: one vector, and two for the crossfade.
    constexpr unsigned kVector = 32 / sizeof(T);
    const bool fused = fusion == Fusion::Fused;
    auto fma = [](T p, T q, T r) { return std::fma(p, q, r); };
    std::vector<Case<T>> cases;
    cases.push_back(elementwise<T, 3>(
        "vAddMul", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vAddMul(a[0], a[1], a[2], a[3], n); },
        [](T x, T y, T z) { return (y + x) * z; }));
    // x * y + z with one rounding when fused, two otherwise.
    cases.push_back(elementwise<T, 3>(
        "vMulAdd", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vMulAdd(a[0], a[1], a[2], a[3], n); },
        [fused, fma](T x, T y, T z) { return fused ? fma(x, y, z) : y * x + z; }));
    cases.push_back(elementwise<T, 3>(
        "vMulMul", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vMulMul(a[0], a[1], a[2], a[3], n); },
        [](T x, T y, T z) { return (y * x) * z; }));
    // Fused, the negated z joins the product in one rounding: x y - z.
    cases.push_back(elementwise<T, 3>(
        "vMulSub", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vMulSub(a[0], a[1], a[2], a[3], n); },
        [fused, fma](T x, T y, T z) { return fused ? fma(x, y, -z) : y * x - z; }));
    cases.push_back(elementwise<T, 3>(
        "vSubMul", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vSubMul(a[0], a[1], a[2], a[3], n); },
        [](T x, T y, T z) { return (x - y) * z; }));
    // Fused: the block part and the tail fuse different products.
    cases.push_back(elementwise<T, 4>(
        "vMulMulAdd", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vMulMulAdd(a[0], a[1], a[2], a[3], a[4], n); },
        kVector, [fused, fma](T x, T y, T z, T w) { return fused ? fma(x, y, z * w) : w * z + y * x; },
        [fused, fma](T x, T y, T z, T w) { return fused ? fma(z, w, x * y) : w * z + y * x; }));
    // A single reference for every element. Fused, z * w is rounded on its own and x * y is fused
    // with its negation.
    cases.push_back(elementwise<T, 4>(
        "vMulMulSub", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vMulMulSub(a[0], a[1], a[2], a[3], a[4], n); },
        [fused, fma](T x, T y, T z, T w) { return fused ? fma(x, y, -(z * w)) : y * x - w * z; }));

    // -1.25 and 0.375 are exact in binary, so only the kernels' own roundings show in the results.
    const T s1 = T(-1.25), s2 = T(0.375);
    cases.push_back(elementwise<T, 1>("vsAdd", [s2](const TLMSIMD& k, T* const* a, unsigned n) { k.vsAdd(a[0], s2, a[1], n); },
                                      [s2](T x) { return s2 + x; }));
    cases.push_back(elementwise<T, 1>("vsMul", [s1](const TLMSIMD& k, T* const* a, unsigned n) { k.vsMul(a[0], s1, a[1], n); },
                                      [s1](T x) { return s1 * x; }));
    cases.push_back(elementwise<T, 2>(
        "vsMulAdd", [s1](const TLMSIMD& k, T* const* a, unsigned n) { k.vsMulAdd(a[0], s1, a[1], a[2], n); },
        [s1, fused, fma](T x, T y) { return fused ? fma(x, s1, y) : s1 * x + y; }));
    // Fused, x * s1 + s2 is one rounding.
    cases.push_back(elementwise<T, 1>(
        "vsMulsAdd", [s1, s2](const TLMSIMD& k, T* const* a, unsigned n) { k.vsMulsAdd(a[0], s1, s2, a[1], n); },
        [s1, s2, fused, fma](T x) { return fused ? fma(x, s1, s2) : s1 * x + s2; }));
    // Block and tail fuse different products. Fused, the block rounds y * s2 and fuses x * s1 into
    // it, while the tail rounds x * s1 and fuses y * s2. The step is one 256-bit vector.
    cases.push_back(elementwise<T, 2>(
        "vsMulsMulAdd",
        [s1, s2](const TLMSIMD& k, T* const* a, unsigned n) { k.vsMulsMulAdd(a[0], s1, a[1], s2, a[2], n); }, kVector,
        [s1, s2, fused, fma](T x, T y) { return fused ? fma(x, s1, y * s2) : s2 * y + s1 * x; },
        [s1, s2, fused, fma](T x, T y) { return fused ? fma(y, s2, x * s1) : s2 * y + s1 * x; }));
    // The difference is rounded first, then scaled by s1.
    cases.push_back(elementwise<T, 2>(
        "vSubsMul", [s1](const TLMSIMD& k, T* const* a, unsigned n) { k.vSubsMul(a[0], a[1], s1, a[2], n); },
        [s1](T x, T y) { return (x - y) * s1; }));
    // Fused, the block part never forms a - b.
    cases.push_back(elementwise<T, 3>(
        "vCrossfade", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vCrossfade(a[0], a[1], a[2], a[3], n); },
        2 * kVector, [fused, fma](T x, T y, T g) { return fused ? fma(-y, g, fma(x, g, y)) : (x - y) * g + y; },
        [fused, fma](T x, T y, T g) { return fused ? fma(x - y, g, y) : (x - y) * g + y; }));
    return cases;
}

/** s + x * y, fused or with the product rounded first. */
template <typename T>
T accumulateBy(Fusion fusion, T x, T y, T s)
{
    return fusion == Fusion::Fused ? std::fma(x, y, s) : s + x * y;
}

template <typename T>
TableRules<T> wideTableRules(Fusion fusion)
{
    TableRules<T> rules;
    // Position and line are the same multiply-add: x * scale + offset and f * slope + base.
    rules.position = [fusion](T x, T scale, T offset) { return accumulateBy(fusion, x, scale, offset); };
    rules.line = [fusion](T f, T slope, T base) { return accumulateBy(fusion, f, slope, base); };
    // s weights the outer entries, u the middle one.
    auto outer = [fusion](const T* A, int k, T f) {
        const T f2 = f * f;
        return fusion == Fusion::Fused ? std::fma(f2 - f, A[k - 1], (f2 + f) * A[k + 1])
                                       : (f2 - f) * A[k - 1] + (f2 + f) * A[k + 1];
    };
    // The parabola value is A[k] (1 - f^2) + s / 2. f = 0 gives A[k], f = 1 gives A[k+1] and f =
    // -1 gives A[k-1]. Fused, -fma(f2, A[k], -A[k]) forms A[k] - f^2 A[k] with one rounding.
    rules.parabola = [fusion, outer](const T* A, int k, T f) {
        const T f2 = f * f, s = outer(A, k, f);
        if (fusion == Fusion::Fused)
            return std::fma(T(0.5), s, -std::fma(f2, A[k], -A[k]));
        return (A[k] - A[k] * f2) + T(0.5) * s;
    };
    // Only without fusion does the tail group the terms differently: it halves the outer part
    // first and then adds (1 - f^2) A[k]. Fused sets leave parabolaTail empty, which
    // tableLookUpCases reads as one rule for all elements.
    if (fusion == Fusion::Separate)
        rules.parabolaTail = [outer](const T* A, int k, T f) { return T(0.5) * outer(A, k, f) + (T(1) - f * f) * A[k]; };
    return rules;
}

template <typename T>
Case<T> polynomialCase(Fusion fusion, unsigned step, std::vector<T> coeffs)
{
    Case<T> c;
    c.name = "vPoly_" + std::to_string(coeffs.size());
    c.args = {input<T>(within<T>(T(-1.25), T(1.25))), output<T>()};
    // The coefficient count passed is the vector's size, so the empty case passes 0 with whatever
    // data() returns.
    c.run = [coeffs](const TLMSIMD& k, T* const* a, unsigned n) {
        k.vPoly(a[0], coeffs.data(), unsigned(coeffs.size()), a[1], n);
    };
    c.reference = [fusion, step, coeffs](T* const* a, unsigned n) {
        const unsigned count = unsigned(coeffs.size());
        const T* cf = coeffs.data();
        const unsigned blocks = blocked(n, step);
        for (unsigned i = 0; i < n; ++i)
        {
            const T x = a[0][i];
            // No coefficients give 0, and one coefficient gives that constant, whatever x is.
            if (count == 0 || count == 1)
            {
                a[1][i] = count == 0 ? T(0) : cf[0];
                continue;
            }
            // The last coefficient is the constant term, and coefficient j multiplies x^(count - 1
            // - j), so coefficient 0 goes with the highest power. p holds the power for the next
            // coefficient down.
            T acc = cf[count - 1], p = x;
            unsigned j = count - 1;
            // Block elements take every term singly. Tail elements take (count - 1) % 4 single
            // terms and then groups of four. Example, six coefficients in the tail: one single
            // step adds cf[4] x, then one group adds cf[3] x^2, cf[2] x^3, cf[1] x^4 and cf[0]
            // x^5.
            const unsigned single = i < blocks ? count - 1 : (count - 1) % 4;
            for (unsigned k = 0; k < single; ++k)
            {
                --j;
                acc = accumulateBy(fusion, p, cf[j], acc);
                p = p * x;
            }
            for (; j >= 4; j -= 4)
            {
                const T p1 = p * x, p2 = p1 * x, p3 = p2 * x;
                // A group sums its four products in pairs, unfused, and adds the group's sum to
                // acc in one step.
                acc = acc + ((cf[j - 4] * p3 + cf[j - 2] * p1) + (cf[j - 3] * p2 + cf[j - 1] * p));
                p = p3 * x;
            }
            a[1][i] = acc;
        }
    };
    // The output may share storage with the source.
    c.aliases = {{1, 0}};
    return c;
}

template <typename T>
std::vector<Case<T>> polynomialCases(Fusion fusion, unsigned step)
{
    std::vector<Case<T>> cases;
    cases.push_back(polynomialCase<T>(fusion, step, {}));
    cases.push_back(polynomialCase<T>(fusion, step, {T(1.5)}));
    // Counts of 0, 1, 4, 6, 9 and 70 cover the constant forms, single steps only, one leftover
    // term before a group, whole groups, and many groups.
    cases.push_back(polynomialCase<T>(fusion, step, {T(0.25), T(-1), T(0.5), T(2)}));
    cases.push_back(polynomialCase<T>(fusion, step, {T(0.1), T(-0.3), T(0.7), T(-1.1), T(1.3), T(0.9)}));
    cases.push_back(
        polynomialCase<T>(fusion, step, {T(0.1), T(-0.3), T(0.7), T(-1.1), T(1.3), T(0.9), T(-0.2), T(0.6), T(1.7)}));
    // More coefficients than the broadcast table holds.
    std::vector<T> many(70);
    for (unsigned j = 0; j < many.size(); ++j)
        many[j] = T(int(j % 7) - 3) / T(8);
    cases.push_back(polynomialCase<T>(fusion, step, many));
    return cases;
}

/** Correlation (stride 1) or convolution (stride -1, the filter named by its
    last tap). */
template <typename T>
Case<T> convolutionCase(Fusion fusion, bool tailInPairs, unsigned wideLanes, unsigned taps, int stride)
{
    Case<T> c;
    c.name = "vConv_" + std::to_string(taps) + (stride < 0 ? "_backwards" : "_forwards");
    // The source has n + taps values, so output i can read x[i] to x[i + taps - 1]. The filter has
    // taps values, and there are n outputs.
    c.args = {input<T>(finite<T>(), [taps](unsigned n) { return std::size_t(n + taps); }),
              input<T>(finite<T>(), [taps](unsigned) { return std::size_t(taps); }), output<T>()};
    c.run = [stride, taps](const TLMSIMD& k, T* const* a, unsigned n) {
        // For stride -1 the filter pointer starts on the last tap and reading goes backwards.
        const T* f = stride < 0 ? a[1] + taps - 1 : a[1];
        k.vConv(a[0], 1, f, stride, a[2], 1, n, taps);
    };
    c.reference = [fusion, tailInPairs, wideLanes, stride, taps](T* const* a, unsigned n) {
        // tap(j) is the j-th coefficient in reading order, from the last one back for stride -1.
        auto tap = [&](unsigned j) { return stride < 0 ? a[1][taps - 1 - j] : a[1][j]; };
        constexpr unsigned kL = 32 / sizeof(T);
        // The first blocked(n, kL) outputs take the vector path over the first blocked(taps, kL)
        // taps, where kL is 8 floats or 4 doubles. Their remaining taps are added one at a time
        // below.
        const unsigned blockOutputs = blocked(n, kL), blockTaps = blocked(taps, kL);
        const unsigned group = 4 * wideLanes;
        for (unsigned i = 0; i < n; ++i)
        {
            const T* x = a[0] + i;
            T s = 0;
            unsigned j = 0;
            if (i < blockOutputs)
            {
                T lanes[kL] = {};
                // Tap j goes to lane j % kL; the lanes are then summed by tree().
                for (; j < blockTaps; ++j)
                    lanes[j % kL] = accumulateBy(fusion, tap(j), x[j], lanes[j % kL]);
                s = tree(lanes);
            }
            else if (wideLanes != 0 && taps >= group)
            {
                std::vector<T> q(group, T(0)); // accumulator k's lane l at k * W + l
                // Tap j goes to slot j % group, that is accumulator (j % group) / W and lane j %
                // W.
                for (; j < blocked(taps, group); ++j)
                    q[j % group] = accumulateBy(fusion, tap(j), x[j], q[j % group]);
                std::vector<T> r(wideLanes);
                // Per lane: ((accumulator 1 + accumulator 0) + accumulator 2) + accumulator 3.
                for (unsigned l = 0; l < wideLanes; ++l)
                    r[l] = ((q[wideLanes + l] + q[l]) + q[2 * wideLanes + l]) + q[3 * wideLanes + l];
                // The lanes then halve down to four. With W = 16, lanes 8 to 15 are added to 0 to
                // 7, then 4 to 7 to 0 to 3; with W = 4 this loop does not run. The last four are
                // summed as (r0 + r2) + (r1 + r3).
                for (unsigned half = wideLanes / 2; half >= 4; half /= 2)
                    for (unsigned l = 0; l < half; ++l)
                        r[l] = r[l] + r[l + half];
                s = (r[0] + r[2]) + (r[1] + r[3]);
            }
            else if (tailInPairs && sizeof(T) == 8)
                for (; j + 1 < taps; j += 2)
                    s = (s + tap(j) * x[j]) + tap(j + 1) * x[j + 1];
            // Taps left over after any grouped path are accumulated one by one, as are all taps
            // where no grouped path applied. Double sets that sum in pairs add two unfused
            // products per step first, so an odd count leaves one tap here.
            for (; j < taps; ++j)
                s = accumulateBy(fusion, tap(j), x[j], s);
            a[2][i] = s;
        }
    };
    // Output counts around and beyond the 8- and 4-element vector steps, with 0 for an empty run.
    c.lengths = {0, 1, 7, 8, 9, 16, 17, 33, 64, 65};
    return c;
}

template <typename T>
std::vector<Case<T>> convolutionCases(Fusion fusion, bool tailInPairs, unsigned wideLanes)
{
    // Six base tap counts. Sets with wide lanes add counts around 4W: 4W - 1 misses the grouped
    // path and 4W fills exactly one group. 4W + 5 leaves five taps after one group, and 8W + 3
    // leaves three after two.
    std::vector<unsigned> taps = {0u, 1u, 5u, 8u, 13u, 40u};
    if (wideLanes != 0) // around and past the long filters' group of taps
        for (const unsigned t : {4 * wideLanes - 1, 4 * wideLanes, 4 * wideLanes + 5, 8 * wideLanes + 3})
            taps.push_back(t);
    std::vector<Case<T>> cases;
    // Each tap count runs as a correlation and as a convolution.
    for (const unsigned t : taps)
        for (const int stride : {1, -1})
            cases.push_back(convolutionCase<T>(fusion, tailInPairs, wideLanes, t, stride));
    return cases;
}

// How four accumulators are grouped when a scalar tail follows. Without a tail, productSum uses
// (A0 + A2) + (A1 + A3) for both orders; with two accumulators it uses A0 + A1.
enum class Order
{
    TailLast, ///< ((A2 + A3) + A1) + A0 before a tail
    TailFirst ///< ((A0 + A1) + A2) + A3 before a tail
};

/** A sum of term(i) = (x, y) over K accumulators of one 32-byte vector
    each, met lane by lane, summed by the tree, plus a scalar tail; each
    product fused into its sum or rounded before it is added. */
template <typename T, unsigned K, typename Term>
T productSum(Fusion fusion, unsigned n, Order order, Term term)
{
    // Element i goes to accumulator (i / kL) % K, lane i % kL, so consecutive vectors cycle
    // through the accumulators. Example, float with K = 4: kL = 8, blocks of 32, and element 9
    // lands in accumulator 1, lane 1.
    constexpr unsigned kL = 32 / sizeof(T);
    const unsigned blocks = blocked(n, K * kL);
    std::array<std::array<T, kL>, K> acc{};
    for (unsigned i = 0; i < blocks; ++i)
    {
        const auto [x, y] = term(i);
        T& a = acc[(i / kL) % K][i % kL];
        a = accumulateBy(fusion, x, y, a);
    }
    // Whether any elements follow the blocks decides the grouping; with no tail the lanes go
    // straight to tree().
    const bool withTail = blocks != n;
    T v[kL];
    for (unsigned l = 0; l < kL; ++l)
    {
        if constexpr (K == 2)
            v[l] = acc[0][l] + acc[1][l];
        else if (!withTail)
            v[l] = (acc[0][l] + acc[2][l]) + (acc[1][l] + acc[3][l]);
        else if (order == Order::TailLast)
            v[l] = ((acc[2][l] + acc[3][l]) + acc[1][l]) + acc[0][l];
        else
            v[l] = ((acc[0][l] + acc[1][l]) + acc[2][l]) + acc[3][l];
    }
    if (!withTail)
        return tree(v);
    // The tail is its own sum, started from 0 and taken in index order, and is added after the
    // tree.
    T t = 0;
    for (unsigned i = blocks; i < n; ++i)
    {
        const auto [x, y] = term(i);
        t = accumulateBy(fusion, x, y, t);
    }
    return tree(v) + t;
}

template <typename T>
T sumOfSquares(Fusion fusion, const T* x, unsigned n)
{
    // The sum of squares uses four accumulators and the TailLast order.
    return productSum<T, 4>(fusion, n, Order::TailLast, [x](unsigned i) { return std::pair<T, T>(x[i], x[i]); });
}

template <typename T>
std::vector<Case<T>> reductionCases(Fusion fusion)
{
    constexpr unsigned kWide = 32 / sizeof(T);
    // Floats use two accumulators for the dot products and doubles four.
    constexpr unsigned kDot = kWide == 8 ? 2 : 4;
    std::vector<Case<T>> cases;
    auto reduction = [](std::string name, unsigned sources, unsigned results, Run<T> run,
                        std::function<void(T* const*, unsigned)> ref) {
        Case<T> c;
        c.name = std::move(name);
        // Each source draws from general<T>(), and each result is a single element.
        for (unsigned k = 0; k < sources; ++k)
            c.args.push_back(input<T>(general<T>()));
        for (unsigned k = 0; k < results; ++k)
            c.args.push_back(output<T>(one));
        c.run = std::move(run);
        c.reference = std::move(ref);
        return c;
    };
    cases.push_back(reduction(
        "mean", 1, 1, [](const TLMSIMD& k, T* const* a, unsigned n) { k.mean(a[0], a[1], n); },
        [](T* const* a, unsigned n) {
            // mean adds without fusion into one vector of lanes and sums them by tree(). It then
            // adds the tail elements one by one and divides by n, so n = 0 gives 0 / 0 = NaN.
            const unsigned blocks = blocked(n, kWide);
            T lanes[kWide] = {};
            for (unsigned i = 0; i < blocks; ++i)
                lanes[i % kWide] = lanes[i % kWide] + a[0][i];
            T sum = tree(lanes);
            for (unsigned i = blocks; i < n; ++i)
                sum = sum + a[0][i];
            a[1][0] = sum / static_cast<T>(n);
        }));
    cases.push_back(reduction(
        "sumSq", 1, 1, [](const TLMSIMD& k, T* const* a, unsigned n) { k.sumSq(a[0], a[1], n); },
        [fusion](T* const* a, unsigned n) { a[1][0] = sumOfSquares(fusion, a[0], n); }));
    cases.push_back(reduction(
        "meanSq", 1, 1, [](const TLMSIMD& k, T* const* a, unsigned n) { k.meanSq(a[0], a[1], n); },
        [fusion](T* const* a, unsigned n) { a[1][0] = sumOfSquares(fusion, a[0], n) / static_cast<T>(n); }));
    cases.push_back(reduction(
        "dotProduct", 2, 1, [](const TLMSIMD& k, T* const* a, unsigned n) { k.dotProduct(a[0], a[1], a[2], n); },
        [fusion](T* const* a, unsigned n) {
            // dotProduct groups its accumulators like sumSq; dotProduct2 below uses TailFirst for
            // both of its sums.
            a[2][0] = productSum<T, kDot>(fusion, n, Order::TailLast, [a](unsigned i) { return std::pair<T, T>(a[0][i], a[1][i]); });
        }));
    cases.push_back(reduction(
        "dotProduct2", 3, 2,
        [](const TLMSIMD& k, T* const* a, unsigned n) { k.dotProduct2(a[0], a[1], a[2], a[3], a[4], n); },
        [fusion](T* const* a, unsigned n) {
            // a[3] gets the first source times the third, and a[4] the second times the third; the
            // third source is shared.
            a[3][0] = productSum<T, kDot>(fusion, n, Order::TailFirst, [a](unsigned i) { return std::pair<T, T>(a[0][i], a[2][i]); });
            a[4][0] = productSum<T, kDot>(fusion, n, Order::TailFirst, [a](unsigned i) { return std::pair<T, T>(a[1][i], a[2][i]); });
        }));
    return cases;
}

// Rounds half away from zero: 2.5 gives 3, -0.5 gives -1 and 0.49 gives 0. Where trunc(x) == x the
// difference is 0, and x is returned.
template <typename T>
T nearestAway(T x)
{
    const T t = std::trunc(x);
    return std::fabs(x - t) >= T(0.5) ? t + std::copysign(T(1), x) : t;
}

template <typename T>
std::vector<Case<T>> waveShapeCases()
{
    constexpr unsigned kWide = 32 / sizeof(T);
    std::vector<Case<T>> cases;
    const T s1 = T(1.5), s2 = T(0.8);
    cases.push_back(elementwise<T, 1>(
        "vTri", [s1, s2](const TLMSIMD& k, T* const* a, unsigned n) { k.vTri(a[0], s1, s2, a[1], n); },
        [s1, s2](T x) {
            // Twice s1 times the distance from s2 x to its nearest integer, halves going away from
            // zero. For x = 1, u = 0.8 lies about 0.2 from 1, so the result is about 0.6.
            const T u = s2 * x;
            return (s1 + s1) * std::fabs(nearestAway(u) - u);
        }));
    // Main loop max(x, 0) and a difference; tail by the sign of x.
    for (const bool magnitude : {true, false})
    {
        Case<T> split;
        split.name = magnitude ? "vSignSplit_magnitude" : "vSignSplit_signed";
        split.args = {input<T>(), output<T>(), output<T>()};
        split.run = [magnitude](const TLMSIMD& k, T* const* a, unsigned n) {
            k.vSignSplit(a[0], a[1], a[2], n, magnitude);
        };
        split.reference = [magnitude](T* const* a, unsigned n) {
            // For x = -3 both paths give a positive part of 0, and a negative part of 3 with
            // magnitude or -3 without. In the tail, a value that is not below 0 goes whole to the
            // positive output and 0 to the negative one.
            const unsigned blocks = blocked(n, 4 * kWide);
            for (unsigned i = 0; i < n; ++i)
            {
                const T x = a[0][i];
                const T p = i < blocks ? maxOf(x, T(0)) : x < T(0) ? T(0) : x;
                a[2][i] = i < blocks ? (magnitude ? p - x : x - p) : x < T(0) ? (magnitude ? -x : x) : T(0);
                a[1][i] = p;
            }
        };
        split.aliases = {{2, 0}}; // the negative part may overwrite the source
        cases.push_back(split);
    }

    // The main loop rounds x + 0.5 down, the tail rounds x half away from
    // zero: values just below one half, and odd integers where adding one half
    // rounds, tell them apart.
    const T justBelowHalf = std::nextafter(T(0.5), T(0));
    // 2^23 + 1 for float and 2^52 + 1 for double. Adding 0.5 makes a tie that rounds to the even
    // neighbour, x + 1, so the main loop's d is -1 and the result 2. The tail gives 0.
    const T oddLarge = std::is_same<T, float>::value ? T(8388609.0f) : T(4503599627370497.0);
    for (const bool rounding : {false, true})
        cases.push_back(elementwise<T, 1>(
            rounding ? "vTriNorm_rounding" : "vTriNorm",
            [](const TLMSIMD& k, T* const* a, unsigned n) { k.vTriNorm(a[0], a[1], n); }, kWide,
            [](T x) {
                const T d = x - std::floor(x + T(0.5));
                return std::fabs(d + d);
            },
            [](T x) {
                const T d = nearestAway(x) - x;
                return std::fabs(d + d);
            },
            rounding ? std::function<T(Rng&)>([justBelowHalf, oddLarge](Rng& rng) {
                // Six values drawn uniformly; 2.5 and -0.5 are exact halves, which both paths
                // treat alike.
                const T v[] = {justBelowHalf, -justBelowHalf, oddLarge, -oddLarge, T(2.5), T(-0.5)};
                return v[std::uniform_int_distribution<int>(0, 5)(rng)];
            })
                     : general<T>()));
    return cases;
}

/** The complex product, never conjugated: fused, one product of each part
    rounded on its own and the other fused; separate, the textbook formula. */
template <typename T>
void product(Fusion fusion, T xr, T xi, T yr, T yi, T& re, T& im)
{
    const bool fused = fusion == Fusion::Fused;
    // Fused, xi * yi is rounded on its own and xr * yr is fused with it. The imaginary part rounds
    // xi * yr and fuses xr * yi.
    const T r = fused ? std::fma(xr, yr, -(xi * yi)) : xr * yr - xi * yi;
    im = fused ? std::fma(xr, yi, xi * yr) : xr * yi + xi * yr;
    re = r;
}

/** z + x * y in the fused sets' split block order. */
template <typename T>
void accumulateSplit(T xr, T xi, T yr, T yi, T& zr, T& zi)
{
    // Real part: -fma(xi, yi, -zr) forms zr - xi yi with one rounding, then xr yr is fused onto
    // it. The imaginary part fuses xi yr onto zi first, then xr yi.
    const T re = std::fma(xr, yr, -std::fma(xi, yi, -zr));
    zi = std::fma(xr, yi, std::fma(xi, yr, zi));
    zr = re;
}

/** z + x * y in the tails' order: the real product and z first. */
template <typename T>
void accumulateTail(Fusion fusion, T xr, T xi, T yr, T yi, T& zr, T& zi)
{
    if (fusion == Fusion::Fused)
    {
        // Fused, xr yr is fused onto zr first and then -xi yi is fused in. Separate, xr yr is
        // rounded, zr added, and then xi yi subtracted.
        const T re = std::fma(-xi, yi, std::fma(xr, yr, zr));
        zi = std::fma(xr, yi, std::fma(xi, yr, zi));
        zr = re;
    }
    else
    {
        const T re = (xr * yr + zr) - xi * yi;
        zi = (xr * yi + xi * yr) + zi;
        zr = re;
    }
}

/** z added to the whole product. */
template <typename T>
void accumulateProduct(Fusion fusion, T xr, T xi, T yr, T yi, T& zr, T& zi)
{
    T re, im;
    // product() rounds the whole product before z is added to each part.
    product(fusion, xr, xi, yr, yi, re, im);
    zr = re + zr;
    zi = im + zi;
}

/** The split block part's order for one accumulation: fused sets use the
    split order; without fusion, the tail's order where the set keeps it, the
    whole product otherwise. */
template <typename T>
void accumulateBlock(Fusion fusion, bool tailOrder, T xr, T xi, T yr, T yi, T& zr, T& zi)
{
    // Fused sets always take the split order. Without fusion, splitAdd passes tailOrder true for
    // float and false for double, and zvMulAdd2 passes true for its first product and false for
    // its second.
    if (fusion == Fusion::Fused)
        accumulateSplit(xr, xi, yr, yi, zr, zi);
    else if (tailOrder)
        accumulateTail(fusion, xr, xi, yr, yi, zr, zi);
    else
        accumulateProduct(fusion, xr, xi, yr, yi, zr, zi);
}

template <typename T>
std::vector<Case<T>> complexCases(Fusion fusion, unsigned splitAddStep, unsigned twoProductsStep)
{
    constexpr unsigned kWide = 32 / sizeof(T);
    // A step of 0 selects one 256-bit vector: 8 floats or 4 doubles.
    if (twoProductsStep == 0)
        twoProductsStep = kWide;
    constexpr bool kFloat = sizeof(T) == 4;
    std::vector<Case<T>> cases;
    auto split = [](std::string name, Run<T> run, auto form) {
        Case<T> c;
        c.name = std::move(name);
        c.args = {input<T>(), input<T>(), input<T>(), input<T>(), output<T>(), output<T>()};
        c.run = std::move(run);
        c.reference = [form](T* const* a, unsigned n) {
            for (unsigned i = 0; i < n; ++i)
                form(a[0][i], a[1][i], a[2][i], a[3][i], a[4][i], a[5][i]);
        };
        // Either output part may share storage with the matching part of either source: real with
        // real, imaginary with imaginary.
        c.aliases = {{4, 0}, {5, 1}, {4, 2}, {5, 3}};
        return c;
    };
    cases.push_back(split(
        "zvAdd", [](const TLMSIMD& k, T* const* a, unsigned n) { k.zvAdd(a[0], a[1], a[2], a[3], a[4], a[5], n); },
        [](T ar, T ai, T br, T bi, T& re, T& im) {
            re = br + ar;
            im = bi + ai;
        }));
    cases.push_back(split(
        "zvMul_split",
        [](const TLMSIMD& k, T* const* a, unsigned n) {
            const TLMSplitComplex<T> x{a[0], a[1]}, y{a[2], a[3]}, d{a[4], a[5]};
            k.zvMul(&x, &y, &d, n);
        },
        [fusion](T ar, T ai, T br, T bi, T& re, T& im) { product(fusion, ar, ai, br, bi, re, im); }));
    Case<T> inPlace;
    inPlace.name = "zvMul_splitInPlace";
    // The first pair is both a source and the destination; the second pair is read only.
    inPlace.args = {inOut<T>(), inOut<T>(), input<T>(), input<T>()};
    inPlace.run = [](const TLMSIMD& k, T* const* a, unsigned n) {
        const TLMSplitComplex<T> srcDst{a[0], a[1]}, src{a[2], a[3]};
        k.zvMul(&srcDst, &src, n);
    };
    inPlace.reference = [fusion](T* const* a, unsigned n) {
        for (unsigned i = 0; i < n; ++i)
            product(fusion, a[0][i], a[1][i], a[2][i], a[3][i], a[0][i], a[1][i]);
    };
    cases.push_back(inPlace);
    Case<T> interleaved;
    interleaved.name = "zvMul_complexValues";
    // Interleaved arrays of 2n values, passed as complex values through complexArray. The output
    // may share storage with either source.
    interleaved.args = {input<T>(general<T>(), twice), input<T>(general<T>(), twice), output<T>(twice)};
    interleaved.run = [](const TLMSIMD& k, T* const* a, unsigned n) {
        k.zvMul(complexArray(a[0]), complexArray(a[1]), complexArray(a[2]), n);
    };
    interleaved.reference = [fusion](T* const* a, unsigned n) {
        for (unsigned i = 0; i < n; ++i)
            product(fusion, a[0][2 * i], a[0][2 * i + 1], a[1][2 * i], a[1][2 * i + 1], a[2][2 * i], a[2][2 * i + 1]);
    };
    interleaved.aliases = {{2, 0}, {2, 1}};
    cases.push_back(interleaved);

    // Accumulating forms: the interleaved main loop adds z to the whole
    // product; the split main loops take their set's block order (see
    // accumulateBlock) and every tail the tail order.
    Case<T> interleavedAdd = interleaved;
    interleavedAdd.name = "zvMulAdd_complexValues";
    // The destination becomes inOut: it holds z on entry and z + x y afterwards.
    interleavedAdd.args[2] = inOut<T>(general<T>(), twice);
    interleavedAdd.run = [](const TLMSIMD& k, T* const* a, unsigned n) {
        k.zvMulAdd(complexArray(a[0]), complexArray(a[1]), complexArray(a[2]), n);
    };
    interleavedAdd.reference = [fusion](T* const* a, unsigned n) {
        // Elements in the blocks of one 256-bit vector add z to the whole rounded product; tail
        // elements use the tail order.
        const unsigned blocks = blocked(n, kWide);
        for (unsigned i = 0; i < n; ++i)
        {
            T* z = a[2] + 2 * i;
            const T *x = a[0] + 2 * i, *y = a[1] + 2 * i;
            if (i < blocks)
                accumulateProduct(fusion, x[0], x[1], y[0], y[1], z[0], z[1]);
            else
                accumulateTail(fusion, x[0], x[1], y[0], y[1], z[0], z[1]);
        }
    };
    // Drops the aliasing pairs copied from interleaved.
    interleavedAdd.aliases = {};
    cases.push_back(interleavedAdd);

    Case<T> splitAdd;
    splitAdd.name = "zvMulAdd_split";
    splitAdd.args = {input<T>(), input<T>(), input<T>(), input<T>(), inOut<T>(), inOut<T>()};
    splitAdd.run = [](const TLMSIMD& k, T* const* a, unsigned n) { k.zvMulAdd(a[0], a[1], a[2], a[3], a[4], a[5], n); };
    splitAdd.reference = [fusion, splitAddStep](T* const* a, unsigned n) {
        // The block part ends at blocked(n, splitAddStep), a step that each kernel set supplies.
        const unsigned blocks = blocked(n, splitAddStep);
        for (unsigned i = 0; i < n; ++i)
        {
            if (i < blocks)
                accumulateBlock(fusion, kFloat, a[0][i], a[1][i], a[2][i], a[3][i], a[4][i], a[5][i]);
            else
                accumulateTail(fusion, a[0][i], a[1][i], a[2][i], a[3][i], a[4][i], a[5][i]);
        }
    };
    cases.push_back(splitAdd);

    Case<T> twoProducts;
    twoProducts.name = "zvMulAdd2";
    twoProducts.args = {input<T>(), input<T>(), input<T>(), input<T>(), input<T>(),
                        input<T>(), inOut<T>(), inOut<T>(), inOut<T>(), inOut<T>()};
    twoProducts.run = [](const TLMSIMD& k, T* const* a, unsigned n) {
        k.zvMulAdd2(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], n);
    };
    twoProducts.reference = [fusion, twoProductsStep](T* const* a, unsigned n) {
        const unsigned blocks = blocked(n, twoProductsStep);
        for (unsigned i = 0; i < n; ++i)
        {
            if (i < blocks)
            {
                // Both products share y = (a[4], a[5]). The first accumulates x1 = (a[0], a[1])
                // into (a[6], a[7]), the second x2 = (a[2], a[3]) into (a[8], a[9]).
                accumulateBlock(fusion, true, a[0][i], a[1][i], a[4][i], a[5][i], a[6][i], a[7][i]);
                accumulateBlock(fusion, false, a[2][i], a[3][i], a[4][i], a[5][i], a[8][i], a[9][i]);
            }
            else
            {
                accumulateTail(fusion, a[0][i], a[1][i], a[4][i], a[5][i], a[6][i], a[7][i]);
                accumulateTail(fusion, a[2][i], a[3][i], a[4][i], a[5][i], a[8][i], a[9][i]);
            }
        }
    };
    cases.push_back(twoProducts);
    return cases;
}

template <typename T>
std::vector<Case<T>> divisionCases(Fusion fusion)
{
    constexpr unsigned kVector = 32 / sizeof(T);
    const bool fused = fusion == Fusion::Fused;
    // Float block parts: p / q from the reciprocal estimate r of q and one
    // correction, fused or each step rounded.
    auto quotient = [fused](T p, T q) {
        if constexpr (std::is_same<T, float>::value)
        {
            const float r = reciprocalEstimate(q);
            const float y = p * r;
            return fused ? std::fma(-r, std::fma(q, y, -p), y) : y + r * (p - q * y);
        }
        else
            return p / q;
    };
    // Float block reciprocal: one correction of the estimate r by the residual 1 - x r.
    auto reciprocal = [fused](T x) {
        if constexpr (std::is_same<T, float>::value)
        {
            const float r = reciprocalEstimate(x);
            return fused ? std::fma(-std::fma(x, r, -1.0f), r, r) : r + r * (1.0f - x * r);
        }
        else
            return T(1) / x;
    };
    // Floats take one 256-bit vector per block. Doubles pass step 1, and their block reference
    // divides exactly, like the tail's.
    const unsigned block = std::is_same<T, float>::value ? kVector : 1;
    const T s = T(1.75);
    std::vector<Case<T>> cases;
    cases.push_back(elementwise<T, 1>(
        "svDiv", [s](const TLMSIMD& k, T* const* a, unsigned n) { k.svDiv(s, a[0], a[1], n); }, block,
        [s, quotient](T x) { return quotient(s, x); }, [s](T x) { return s / x; }));
    cases.push_back(elementwise<T, 2>(
        "vDiv", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vDiv(a[0], a[1], a[2], n); }, block, quotient,
        [](T x, T y) { return x / y; }));
    cases.push_back(elementwise<T, 1>(
        "vRec", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vRec(a[0], a[1], n); }, block, reciprocal,
        [](T x) { return T(1) / x; }));
    // The tail divides its first element when it has an odd count and
    // multiplies the others by the rounded reciprocal.
    for (const T divisor : {T(1.75), T(3), T(0), std::numeric_limits<T>::infinity()})
    {
        Case<T> c;
        // The name truncates the divisor, capped at 99: vsDiv_by1, vsDiv_by3, vsDiv_by0, and
        // vsDiv_by99 for infinity.
        c.name = "vsDiv_by" + std::to_string(int(std::fmin(divisor, T(99))));
        c.args = {input<T>(), output<T>()};
        c.run = [divisor](const TLMSIMD& k, T* const* a, unsigned n) { k.vsDiv(a[0], divisor, a[1], n); };
        c.reference = [divisor, quotient](T* const* a, unsigned n) {
            const unsigned blocks = blocked(n, kVector);
            for (unsigned i = 0; i < blocks; ++i)
                a[1][i] = quotient(a[0][i], divisor);
            unsigned i = blocks;
            // An odd tail count divides its first element directly; the remaining elements are
            // multiplied by w = 1 / divisor. Example, floats with n = 11 and blocks ending at 8:
            // element 8 is divided, and elements 9 and 10 are multiplied by w.
            if ((n - blocks) % 2 == 1)
            {
                a[1][i] = a[0][i] / divisor;
                ++i;
            }
            for (const T w = T(1) / divisor; i < n; ++i)
                a[1][i] = a[0][i] * w;
        };
        // The output may share storage with the source.
        c.aliases = {{1, 0}};
        cases.push_back(c);
    }
    return cases;
}

template <typename T>
std::vector<Case<T>> decimationCases(Fusion fusion)
{
    std::vector<Case<T>> cases;
    // out[k] is the sum over p < taps of x[k * factor + p] f[p], accumulated from 0 in tap order;
    // no taps gives 0.
    auto filter = [fusion](const T* src, int factor, const T* f, unsigned taps, T* dst, unsigned n) {
        for (unsigned k = 0; k < n; ++k)
        {
            const T* x = src + std::size_t(k) * unsigned(factor);
            T s = T(0);
            for (unsigned p = 0; p < taps; ++p)
                s = fusion == Fusion::Fused ? std::fma(x[p], f[p], s) : s + x[p] * f[p];
            dst[k] = s;
        }
    };
    for (const int factor : {1, 2, 3})
        for (const unsigned taps : {0u, 1u, 5u, 13u, 49u})
        {
            auto sourceLength = [factor, taps](unsigned n) {
                // Exactly enough source for the last output, which reads up to index (n - 1) *
                // factor + taps - 1. Example: n = 3, factor 2 and 5 taps need 9 values; n = 0
                // needs none.
                return n == 0 ? std::size_t(0) : std::size_t((n - 1) * unsigned(factor) + taps);
            };
            auto filterArg = input<T>(finite<T>(), [taps](unsigned) { return std::size_t(taps); });
            const std::string suffix = "_factor" + std::to_string(factor) + "_" + std::to_string(taps) + "_taps";

            Case<T> one;
            one.name = "vDownsample" + suffix;
            one.args = {input<T>(finite<T>(), sourceLength), filterArg, output<T>()};
            one.run = [factor, taps](const TLMSIMD& k, T* const* a, unsigned n) {
                k.vDownsample(a[0], factor, a[1], taps, a[2], n);
            };
            one.reference = [filter, factor, taps](T* const* a, unsigned n) { filter(a[0], factor, a[1], taps, a[2], n); };
            cases.push_back(one);

            Case<T> two;
            two.name = "vDownsample2" + suffix;
            // Two sources filtered by one shared filter into two outputs.
            two.args = {input<T>(finite<T>(), sourceLength), input<T>(finite<T>(), sourceLength), filterArg, output<T>(),
                        output<T>()};
            two.run = [factor, taps](const TLMSIMD& k, T* const* a, unsigned n) {
                k.vDownsample2(a[0], a[1], factor, a[2], taps, a[3], a[4], n);
            };
            two.reference = [filter, factor, taps](T* const* a, unsigned n) {
                filter(a[0], factor, a[2], taps, a[3], n);
                filter(a[1], factor, a[2], taps, a[4], n);
            };
            cases.push_back(two);
        }
    // The filter bank runs for float only.
    if constexpr (std::is_same_v<T, float>)
        // Whole row groups and every size of a last group, with their tails.
        for (const unsigned span : {1u, 5u, 49u})
            for (const unsigned rows : {1u, 2u, 3u, 6u, 7u, 8u, 13u})
            {
                // Each row is a stride-1 filter of span taps, so n outputs read n + span - 1
                // source values.
                auto sourceLength = [span](unsigned n) { return n == 0 ? std::size_t(0) : std::size_t(n + span - 1); };
                auto rowsLength = [rows](unsigned n) { return std::size_t(rows) * n; };
                Case<T> bank;
                bank.name = "vFilterBank2_" + std::to_string(span) + "_taps_" + std::to_string(rows) + "_rows";
                // The coefficients hold rows × span values, with row r starting at r * span. Each
                // of the two filtered outputs holds rows × n values, with row r starting at r * n.
                // The last output has n values.
                bank.args = {input<T>(finite<T>(), sourceLength), input<T>(finite<T>(), sourceLength),
                             input<T>(finite<T>(), [span, rows](unsigned) { return std::size_t(span) * rows; }),
                             output<T>(rowsLength), output<T>(rowsLength), output<T>()};
                bank.run = [span, rows](const TLMSIMD& k, T* const* a, unsigned n) {
                    k.vFilterBank2(a[0], a[1], a[2], span, rows, a[3], a[4], a[5], n);
                };
                bank.reference = [filter, span, rows](T* const* a, unsigned n) {
                    for (unsigned r = 0; r < rows; ++r)
                    {
                        // Every row filters both sources with its own coefficients.
                        filter(a[0], 1, a[2] + std::size_t(r) * span, span, a[3] + std::size_t(r) * n, n);
                        filter(a[1], 1, a[2] + std::size_t(r) * span, span, a[4] + std::size_t(r) * n, n);
                    }
                    // The last output holds, for each position, the largest magnitude over all
                    // rows of both filtered outputs, starting from 0.
                    for (unsigned k = 0; k < n; ++k)
                    {
                        T best = T(0);
                        for (unsigned r = 0; r < rows; ++r)
                            for (const T* d : {a[3], a[4]})
                                if (std::fabs(d[std::size_t(r) * n + k]) > best)
                                    best = std::fabs(d[std::size_t(r) * n + k]);
                        a[5][k] = best;
                    }
                };
                cases.push_back(bank);
            }
    return cases;
}

// Explicit instantiations for float and double, so callers in other translation units can use
// these templates without their definitions.
template std::vector<Case<float>> setIndependentCases<float>();
template std::vector<Case<double>> setIndependentCases<double>();
template std::vector<Case<float>> tableLookUpCases<float>(const TableRules<float>&);
template std::vector<Case<double>> tableLookUpCases<double>(const TableRules<double>&);
template std::vector<Case<float>> selectionCases<float>();
template std::vector<Case<double>> selectionCases<double>();
template std::vector<Case<float>> compoundCases<float>(Fusion);
template std::vector<Case<double>> compoundCases<double>(Fusion);
template std::vector<Case<float>> reductionCases<float>(Fusion);
template std::vector<Case<double>> reductionCases<double>(Fusion);
template std::vector<Case<float>> waveShapeCases<float>();
template std::vector<Case<double>> waveShapeCases<double>();
template std::vector<Case<float>> complexCases<float>(Fusion, unsigned, unsigned);
template std::vector<Case<double>> complexCases<double>(Fusion, unsigned, unsigned);
template TableRules<float> wideTableRules<float>(Fusion);
template TableRules<double> wideTableRules<double>(Fusion);
template std::vector<Case<float>> polynomialCases<float>(Fusion, unsigned);
template std::vector<Case<double>> polynomialCases<double>(Fusion, unsigned);
template std::vector<Case<float>> convolutionCases<float>(Fusion, bool, unsigned);
template std::vector<Case<double>> convolutionCases<double>(Fusion, bool, unsigned);
template std::vector<Case<float>> divisionCases<float>(Fusion);
template std::vector<Case<double>> divisionCases<double>(Fusion);
template std::vector<Case<float>> decimationCases<float>(Fusion);
template std::vector<Case<double>> decimationCases<double>(Fusion);

// The references compute in std::uint32_t, where arithmetic wraps modulo 2^32, and convert back to
// int. For example INT_MAX + 7 gives INT_MIN + 6.
std::vector<Case<int>> wrappingIntegerCases()
{
    std::vector<Case<int>> cases;
    for (const int s : {7, INT_MAX, -65536})
    {
        // The suffix is the constant read as unsigned: 7, 2147483647, and 4294901760 for -65536.
        const std::string suffix = std::to_string(unsigned(s));
        cases.push_back(elementwise<int, 1>(
            "vsAdd_" + suffix, [s](const TLMSIMD& k, int* const* a, unsigned n) { k.vsAdd(a[0], s, a[1], n); },
            [s](int x) { return int(std::uint32_t(x) + std::uint32_t(s)); }, integers()));
        cases.push_back(elementwise<int, 1>(
            "vsMul_" + suffix, [s](const TLMSIMD& k, int* const* a, unsigned n) { k.vsMul(a[0], s, a[1], n); },
            [s](int x) { return int(std::uint32_t(x) * std::uint32_t(s)); }, integers()));
    }
    return cases;
}
} // namespace kernelcheck
