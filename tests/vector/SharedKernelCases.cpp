// Cases whose per-element results every kernel set shares to the bit: plain
// single operations, sign-bit operations, roundings with a fixed direction,
// data movement and the wrapping integer forms. Each kernel set's test runs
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

    Case<T> swap;
    swap.name = "vSwap";
    swap.args = {inOut<T>(), inOut<T>()};
    swap.run = [](const TLMSIMD& k, T* const* a, unsigned n) { k.vSwap(a[0], a[1], n); };
    swap.reference = [](T* const* a, unsigned n) { std::swap_ranges(a[0], a[0] + n, a[1]); };
    cases.push_back(swap);
    return cases;
}

template std::vector<Case<float>> setIndependentCases<float>();
template std::vector<Case<double>> setIndependentCases<double>();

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
