#pragma once
// Checker for the element-wise vTLM_ functions: a function is described once
// (how to call it, a scalar reference, the input domain and a tolerance) and
// run over lengths that cover every kernel tail and the 256-element chunks of
// the multi-step functions, at element offsets 0 and 1, out of place and with
// the destination being one of the sources. Memory around the destination
// must stay untouched and n = 0 must write nothing.

#include "vector/TLMAVX.h"
#include "vector/TLMAVX2FMA.h"
#include "vector/TLMAVX512F.h"
#include "vector/TLMAVXFMA.h"
#include "vector/TLMSIMDWrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <typeinfo>
#include <random>
#include <string>
#include <vector>

namespace fncheck
{

using Real = long double;

/** True when the active kernel set is one of the wide sets (AVX, AVX with
    FMA, AVX2 with FMA, AVX-512F), whose threshold, clipping and NaN rules
    differ from the SSE4.1 set's in a few places. */
inline bool activeKernelsAreWide()
{
    static const std::unique_ptr<TLMSIMD> avx(createTLMAVX()), avxFma(createTLMAVXFMA()), avx2Fma(createTLMAVX2FMA()),
        avx512f(createTLMAVX512F());
    const TLMSIMD& active = TLMSIMDWrapper::kernels();
    return typeid(active) == typeid(*avx) || typeid(active) == typeid(*avxFma) || typeid(active) == typeid(*avx2Fma) ||
           typeid(active) == typeid(*avx512f);
}

/** Lengths every element-wise function is run over. */
inline const std::vector<unsigned>& lengths()
{
    static const std::vector<unsigned> all{0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33, 255, 256, 257, 300, 1001};
    return all;
}

/** got matches want within ulps units of T's epsilon relative to max(|want|, 1);
    ulps 0 asks for equality. NaN matches NaN, infinities match exactly. */
template <typename T>
bool matches(T got, Real want, double ulps)
{
    if (std::isnan(want))
        return std::isnan(got);
    if (ulps == 0 || std::isinf(want))
        return got == static_cast<T>(want);
    const Real bound = ulps * std::numeric_limits<T>::epsilon() * std::max<Real>(std::fabs(want), 1);
    return std::fabs(static_cast<Real>(got) - want) <= bound;
}

/** An element-wise function of `inputs` arrays. */
template <typename T>
struct Elementwise
{
    std::string name;
    int inputs = 1;
    std::function<void(const T* const* in, T* dst, unsigned n)> run;
    /** Expected result from the inputs at one index (computed in whatever precision the contract needs). */
    std::function<Real(const T* x)> reference;
    T lo = -2;
    T hi = 2;
    double ulps = 0;
    /** The input the destination may be (exact overlap), or -1. */
    int alias = 0;
};

template <typename T>
std::vector<T> randomValues(std::size_t n, T lo, T hi, std::mt19937& random)
{
    std::uniform_real_distribution<T> value(lo, hi);
    std::vector<T> v(n);
    for (T& x : v)
        x = value(random);
    return v;
}

/** Runs c over every length and offset, out of place and aliased. */
template <typename T>
void check(const Elementwise<T>& c)
{
    constexpr std::size_t guard = 4;
    const T sentinel = T(-12345.25);
    std::mt19937 random(7);
    for (unsigned n : lengths())
        for (std::size_t offset : {0, 1})
            for (int aliased = -1; aliased <= (c.alias >= 0 ? 0 : -1); ++aliased)
            {
                SCOPED_TRACE(::testing::Message() << c.name << " n " << n << " offset " << offset
                                                  << (aliased >= 0 ? " in place" : ""));
                std::vector<std::vector<T>> inputs;
                std::vector<const T*> in;
                for (int k = 0; k < c.inputs; ++k)
                {
                    inputs.push_back(randomValues<T>(offset + n + guard, c.lo, c.hi, random));
                    in.push_back(inputs.back().data() + offset);
                }
                std::vector<T> out(offset + n + guard, sentinel);
                if (aliased >= 0)
                    std::copy(inputs[c.alias].begin(), inputs[c.alias].end(), out.begin());
                T* dst = out.data() + offset;
                const std::vector<const T*> callIn = [&] {
                    std::vector<const T*> v = in;
                    if (aliased >= 0)
                        v[c.alias] = dst;
                    return v;
                }();
                c.run(callIn.data(), dst, n);

                std::vector<T> x(c.inputs);
                for (unsigned i = 0; i < n; ++i)
                {
                    for (int k = 0; k < c.inputs; ++k)
                        x[k] = in[k][i];
                    const Real want = c.reference(x.data());
                    if (!matches(dst[i], want, c.ulps))
                    {
                        ADD_FAILURE() << "element " << i << ": got " << dst[i] << ", want " << static_cast<T>(want);
                        return;
                    }
                }
                const T* outside = aliased >= 0 ? inputs[c.alias].data() : nullptr;
                for (std::size_t i = 0; i < offset; ++i)
                    EXPECT_EQ(out[i], outside ? outside[i] : sentinel) << "written before the destination";
                for (std::size_t i = offset + n; i < out.size(); ++i)
                    EXPECT_EQ(out[i], outside ? outside[i] : sentinel) << "written past the destination";
            }
}

/** Runs every case of a table. */
template <typename T>
void checkAll(const std::vector<Elementwise<T>>& cases)
{
    for (const Elementwise<T>& c : cases)
        check(c);
}

} // namespace fncheck
