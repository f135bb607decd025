// Reduction kernels of TLMSSE41 against references that keep the kernels'
// partial sums: the same accumulators, blocks and final grouping.

#include "KernelCheck.h"

using namespace kernelcheck;

namespace
{
/** Sum over i < n of term(i) as the kernels form it: P partial vector sums
    over blocks of P * L elements, combined pairwise lane by lane, then
    horizontally, then the tail's own sum (from 0, in index order) added. */
template <unsigned P, typename T, typename Term>
T partialSums(unsigned n, Term term)
{
    constexpr unsigned kL = kLanes<T>;
    const unsigned nb = blocked(n, P * kL);
    T acc[P][kL] = {};
    for (unsigned j = 0; j < nb; j += P * kL)
        for (unsigned k = 0; k < P; ++k)
            for (unsigned l = 0; l < kL; ++l)
                acc[k][l] = acc[k][l] + term(j + k * kL + l);
    T lanes[kL];
    for (unsigned l = 0; l < kL; ++l)
    {
        if constexpr (P == 4)
            lanes[l] = (acc[0][l] + acc[1][l]) + (acc[2][l] + acc[3][l]);
        else if constexpr (P == 2)
            lanes[l] = acc[0][l] + acc[1][l];
        else
            lanes[l] = acc[0][l];
    }
    T tail = T(0);
    for (unsigned i = nb; i < n; ++i)
        tail = tail + term(i);
    return horizontalSum(lanes) + tail;
}

template <typename T> constexpr unsigned kDotPartials = std::is_same<T, float>::value ? 2 : 4;

template <typename T>
T sumOfSquares(const T* x, unsigned n)
{
    return partialSums<4, T>(n, [x](unsigned i) { return x[i] * x[i]; });
}

template <typename T>
std::vector<Case<T>> reductionCases()
{
    std::vector<Case<T>> cases;
    auto reduction = [](std::string name, unsigned sources, Run<T> run, std::function<void(T* const*, unsigned)> ref) {
        Case<T> c;
        c.name = std::move(name);
        for (unsigned k = 0; k < sources; ++k)
            c.args.push_back(input<T>(finite<T>()));
        c.args.push_back(output<T>(one));
        c.run = std::move(run);
        c.reference = std::move(ref);
        return c;
    };

    // mean: one vector of partial sums, the tail summed into the destination
    // itself, then divided by n (0 / 0 = NaN for n = 0).
    cases.push_back(reduction(
        "mean", 1, [](const TLMSIMD& k, T* const* a, unsigned n) { k.mean(a[0], a[1], n); },
        [](T* const* a, unsigned n) {
            const unsigned nb = blocked(n, kLanes<T>);
            T lanes[kLanes<T>] = {};
            for (unsigned j = 0; j < nb; ++j)
                lanes[j % kLanes<T>] = lanes[j % kLanes<T>] + a[0][j];
            T sum = horizontalSum(lanes);
            for (unsigned i = nb; i < n; ++i)
                sum = sum + a[0][i];
            a[1][0] = sum / static_cast<T>(n);
        }));
    cases.push_back(reduction(
        "sumSq", 1, [](const TLMSIMD& k, T* const* a, unsigned n) { k.sumSq(a[0], a[1], n); },
        [](T* const* a, unsigned n) { a[1][0] = sumOfSquares(a[0], n); }));
    cases.push_back(reduction(
        "meanSq", 1, [](const TLMSIMD& k, T* const* a, unsigned n) { k.meanSq(a[0], a[1], n); },
        [](T* const* a, unsigned n) { a[1][0] = sumOfSquares(a[0], n) / static_cast<T>(n); }));
    cases.push_back(reduction(
        "dotProduct", 2, [](const TLMSIMD& k, T* const* a, unsigned n) { k.dotProduct(a[0], a[1], a[2], n); },
        [](T* const* a, unsigned n) {
            a[2][0] = partialSums<kDotPartials<T>, T>(n, [a](unsigned i) { return a[0][i] * a[1][i]; });
        }));
    Case<T> dot2 = reduction(
        "dotProduct2", 3, [](const TLMSIMD& k, T* const* a, unsigned n) { k.dotProduct2(a[0], a[1], a[2], a[3], a[4], n); },
        [](T* const* a, unsigned n) {
            a[3][0] = partialSums<kDotPartials<T>, T>(n, [a](unsigned i) { return a[0][i] * a[2][i]; });
            a[4][0] = partialSums<kDotPartials<T>, T>(n, [a](unsigned i) { return a[1][i] * a[2][i]; });
        });
    dot2.args.push_back(output<T>(one));
    cases.push_back(dot2);
    return cases;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Reduction, FloatKernels, ::testing::ValuesIn(reductionCases<float>()), CaseName());
INSTANTIATE_TEST_SUITE_P(Reduction, DoubleKernels, ::testing::ValuesIn(reductionCases<double>()), CaseName());
