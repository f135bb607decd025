// Table and filter kernels of TLMSSE41 against references written from their
// contracts: quadratic interpolation, linear look-up held to or continued
// beyond the table's ends, polynomial evaluation, correlation / convolution
// (with the kernel's grouping of sums) and filtering with decimation.

#include "KernelCheck.h"

#include "vector/TLMSSE41.h"

#include <cmath>
#include <limits>

using namespace kernelcheck;

namespace
{
template <typename T>
std::vector<Case<T>> tableCases()
{
    TableRules<T> rules;
    rules.position = [](T x, T scale, T offset) { return x * scale + offset; };
    rules.line = [](T f, T slope, T base) { return base + slope * f; };
    rules.parabola = [](const T* A, int k, T x) {
        const T x2 = x * x;
        return A[k] * (T(1) - x2) + T(0.5) * ((x2 + x) * A[k + 1] + (x2 - x) * A[k - 1]);
    };
    return tableLookUpCases(rules);
}

template <typename T>
std::vector<Case<T>> polynomialCases()
{
    std::vector<Case<T>> cases;
    for (const unsigned count : {0u, 1u, 2u, 3u, 4u, 7u, 64u, 65u, 70u})
    {
        Case<T> c;
        c.name = "vPoly_" + std::to_string(count) + "_coefficients";
        c.args = {input<T>(within<T>(T(-1.5), T(1.5))),
                  input<T>(within<T>(T(-1), T(1), false), [count](unsigned) { return std::size_t(count); }),
                  output<T>()};
        c.run = [count](const TLMSIMD& k, T* const* a, unsigned n) { k.vPoly(a[0], a[1], count, a[2], n); };
        c.reference = [count](T* const* a, unsigned n) {
            const T* coef = a[1];
            for (unsigned i = 0; i < n; ++i)
            {
                const T x = a[0][i];
                if (count == 0)
                {
                    a[2][i] = T(0);
                    continue;
                }
                // Powers accumulated from the constant term up, not Horner.
                T r = coef[count - 1], p = x;
                for (unsigned k = count - 1; k-- > 0;)
                {
                    r = r + coef[k] * p;
                    p = p * x;
                }
                a[2][i] = count == 1 ? coef[0] : r;
            }
        };
        c.aliases = {{2, 0}};
        cases.push_back(c);
    }
    return cases;
}

/** Output k of a filter bank as the kernels group it: within a full group of
    L outputs, L lanes summing taps in blocks of L, added horizontally, then
    the remaining taps one at a time; outputs after the last full group sum
    every tap one at a time. tap(p) and sample(k, p) give the factors. */
template <typename T, typename Tap, typename Sample>
T filterOutput(unsigned k, unsigned n, unsigned taps, Tap tap, Sample sample)
{
    constexpr unsigned kL = kLanes<T>;
    const bool inGroup = k < blocked(n, kL);
    const unsigned blockTaps = inGroup ? blocked(taps, kL) : 0;
    T lanes[kL] = {};
    for (unsigned p = 0; p < blockTaps; ++p)
        lanes[p % kL] = lanes[p % kL] + sample(k, p) * tap(p);
    T out = inGroup ? horizontalSum(lanes) : T(0);
    for (unsigned p = blockTaps; p < taps; ++p)
        out = out + sample(k, p) * tap(p);
    return out;
}

template <typename T>
std::vector<Case<T>> filterCases()
{
    std::vector<Case<T>> cases;
    const unsigned filterLengths[] = {0, 1, 2, 3, 4, 5, 8, 13};

    // Correlation (stride >= 0) and convolution (stride < 0, the filter
    // pointer at the last tap); any stride reads the taps with unit step.
    for (const int stride : {1, -1, 2, -3})
        for (const unsigned taps : filterLengths)
        {
            Case<T> c;
            c.name = "vConv_stride" + std::string(stride < 0 ? "Minus" : "") + std::to_string(std::abs(stride)) +
                     "_" + std::to_string(taps) + "_taps";
            c.args = {input<T>(finite<T>(), [taps](unsigned n) { return std::size_t(n + taps > 0 ? n + taps - 1 : 0); }),
                      input<T>(finite<T>(), [taps](unsigned) { return std::size_t(taps); }), output<T>()};
            c.run = [stride, taps](const TLMSIMD& k, T* const* a, unsigned n) {
                const T* f = stride < 0 && taps > 0 ? a[1] + taps - 1 : a[1];
                k.vConv(a[0], 1, f, stride, a[2], 1, n, taps);
            };
            c.reference = [stride, taps](T* const* a, unsigned n) {
                const T* f = a[1];
                for (unsigned k = 0; k < n; ++k)
                    a[2][k] = filterOutput<T>(
                        k, n, taps, [&](unsigned p) { return stride < 0 ? f[taps - 1 - p] : f[p]; },
                        [&](unsigned out, unsigned p) { return a[0][out + p]; });
            };
            cases.push_back(c);
        }

    for (auto& c : decimationCases<T>(Fusion::Separate))
        cases.push_back(c);
    return cases;
}

template <typename T>
std::vector<Case<T>> allCases()
{
    std::vector<Case<T>> cases = tableCases<T>();
    for (auto& c : polynomialCases<T>())
        cases.push_back(c);
    for (auto& c : filterCases<T>())
        cases.push_back(c);
    return cases;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(TableAndFilter, FloatKernels, ::testing::ValuesIn(allCases<float>()), CaseName());
INSTANTIATE_TEST_SUITE_P(TableAndFilter, DoubleKernels, ::testing::ValuesIn(allCases<double>()), CaseName());

namespace
{
/** Runs both look-ups over sources that reach far past both ends of an
    exactly sized heap table (the address sanitizer build reports any read
    outside it), in the main loop and in the tail. */
template <typename T>
void lookUpAtExtremes(unsigned length, T scale, const std::vector<T>& sources)
{
    const TLMSSE41 k;
    const std::vector<T> table(length, T(2));
    std::vector<T> out(sources.size());
    k.vTabi(sources.data(), scale, T(0), table.data(), length, out.data(), unsigned(sources.size()));
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i], T(2)) << "length " << length << ", source " << sources[i];
    if (length >= 2)
        k.vTabiExtrp(sources.data(), scale, T(0), table.data(), length, out.data(), unsigned(sources.size()));
}

TEST(TableLookUp, NeverReadsPastTheTable)
{
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> sources = {1.0f, 2.0f, 1e30f, inf, -inf, -1.0f, std::nanf(""), 4.3e9f, 0.999f,
                                        2147483648.0f, 0.5f, 1.0f, 1e10f, -1e10f, 1.0f, 3.0f, 1.0f, inf, 1e30f};
    for (const unsigned length : {1u, 2u, 3u, 5u})
    {
        lookUpAtExtremes<float>(length, float(length - 1), sources);
        lookUpAtExtremes<double>(length, double(length - 1),
                                 std::vector<double>(sources.begin(), sources.end()));
    }
}

TEST(TableLookUp, LastEntryOfATableLongerThanFloatPrecision)
{
    // M - 1 = 16777219 converts to the float 16777220, one past the last entry.
    const unsigned length = 16777220;
    const std::vector<float> sources(19, 16777220.0f);
    lookUpAtExtremes<float>(length, 1.0f, sources);
}
} // namespace
