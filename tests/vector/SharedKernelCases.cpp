// Cases whose per-element results every kernel set shares to the bit: plain
// single operations, sign-bit operations, roundings with a fixed direction,
// data movement and the wrapping integer forms; and the table look-ups, whose
// rounding each set gives as a few rules. Each kernel set's test runs
// them against its own object.

#include "KernelCheck.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>

namespace kernelcheck
{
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
    cases.push_back(elementwise<T, 1>("vFrac", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vFrac(a[0], a[1], n); },
                                      [](T x) { return x - std::trunc(x); }));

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
    square.reference = [](T* const* a, unsigned n) {
        for (unsigned i = 0; i < n; ++i)
            a[0][i] = a[0][i] * a[0][i];
    };
    cases.push_back(square);

    Case<T> fill;
    fill.name = "vFill";
    fill.args = {output<T>()};
    fill.run = [](const TLMSIMD& k, T* const* a, unsigned n) { k.vFill(a[0], T(3.25), n); };
    fill.reference = [](T* const* a, unsigned n) { std::fill(a[0], a[0] + n, T(3.25)); };
    cases.push_back(fill);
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
    swap.reference = [](T* const* a, unsigned n) { std::swap_ranges(a[0], a[0] + n, a[1]); };
    cases.push_back(swap);
    return cases;
}

template <typename T>
std::vector<Case<T>> tableLookUpCases(const TableRules<T>& rules)
{
    std::vector<Case<T>> cases;

    constexpr unsigned kQuadTable = 40;
    Case<T> quad;
    quad.name = "vInterpQuad";
    quad.args = {input<T>(finite<T>(), [](unsigned) { return std::size_t(kQuadTable); }),
                 input<T>(within<T>(T(-2), T(kQuadTable - 1.5))), output<T>()};
    quad.run = [](const TLMSIMD& k, T* const* a, unsigned n) { k.vInterpQuad(a[0], a[1], a[2], n); };
    quad.reference = [rules](T* const* a, unsigned n) {
        for (unsigned i = 0; i < n; ++i)
        {
            const T b = a[1][i];
            const int k = std::isnan(b) || b < T(1) ? 1 : int(b);
            a[2][i] = rules.parabola(a[0], k, b - T(k));
        }
    };
    quad.aliases = {{2, 1}};
    cases.push_back(quad);

    // Look-ups at q = x * scale + offset for several table lengths; sources
    // span both ends of the table and hit 0 and M - 1 exactly.
    struct LookUp
    {
        unsigned length;
        bool extrapolate;
        T scale, offset;
    };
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
            const T dl = l.length >= 2 ? t[1] - t[0] : T(0);
            const T du = l.length >= 2 ? t[last] - t[last - 1] : T(0);
            for (unsigned i = 0; i < n; ++i)
            {
                const T q = rules.position(a[0][i], l.scale, l.offset);
                if (q < T(0) || std::isnan(q))
                    a[2][i] = l.extrapolate ? rules.line(q, dl, t[0]) : t[0];
                else if (q >= top)
                    a[2][i] = l.extrapolate ? rules.line(q - top, du, t[last]) : t[last];
                else
                {
                    const unsigned k = unsigned(q);
                    a[2][i] = rules.line(q - T(k), t[k + 1] - t[k], t[k]);
                }
            }
        };
        c.aliases = {{2, 0}};
        cases.push_back(c);
    }

    // An empty table is never read; the look-up writes zeros.
    for (const bool extrapolate : {false, true})
    {
        Case<T> empty;
        empty.name = extrapolate ? "vTabiExtrp_emptyTable" : "vTabi_emptyTable";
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

template std::vector<Case<float>> setIndependentCases<float>();
template std::vector<Case<double>> setIndependentCases<double>();
template std::vector<Case<float>> tableLookUpCases<float>(const TableRules<float>&);
template std::vector<Case<double>> tableLookUpCases<double>(const TableRules<double>&);

std::vector<Case<int>> wrappingIntegerCases()
{
    std::vector<Case<int>> cases;
    for (const int s : {7, INT_MAX, -65536})
    {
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
