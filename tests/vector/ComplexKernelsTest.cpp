// Complex kernels of TLMSSE41 against scalar references: split arrays (real
// and imaginary parts in separate arrays) and interleaved TLMComplex arrays
// (checked as plain arrays of 2n values), including the interleaved
// multiply-accumulate whose tail adds the destination at a different step.

#include "KernelCheck.h"

using namespace kernelcheck;

namespace
{
// True only for float; the interleaved multiply-accumulate reference uses it to pick a block size
// of 4 float or 2 double values.
template <typename T> constexpr bool kIsFloat = std::is_same<T, float>::value;

/** The real and imaginary parts of a * b. */
template <typename T>
void product(T ar, T ai, T br, T bi, T& re, T& im)
{
    // The parameters are taken by value, so re and im may name the same storage as the inputs. The
    // in-place reference does this, and im is still computed from the old real part. For
    // (1+2i)(3+4i): re = 3 - 8 = -5, im = 4 + 6 = 10.
    re = ar * br - ai * bi;
    im = ar * bi + ai * br;
}


template <typename T>
std::vector<Case<T>> complexCases()
{
    std::vector<Case<T>> cases;

    // Split forms. Arguments: aRe, aIm, bRe, bIm, then the destination parts.
    auto split = [](std::string name, Role destination, Run<T> run, auto form) {
        // The six arguments are four source parts, then two destination parts. With Role::InOut
        // the destination parts also carry values in, and form gets them by reference so it can
        // read the old value before it writes the new one.
        Case<T> c;
        c.name = std::move(name);
        c.args = {input<T>(), input<T>(), input<T>(), input<T>(),
                  destination == Role::Out ? output<T>() : inOut<T>(),
                  destination == Role::Out ? output<T>() : inOut<T>()};
        c.run = std::move(run);
        // Applies form element by element to the same argument arrays the kernel received, writing
        // the destination parts in place.
        c.reference = [form](T* const* a, unsigned n) {
            for (unsigned i = 0; i < n; ++i)
                form(a[0][i], a[1][i], a[2][i], a[3][i], a[4][i], a[5][i]);
        };
        return c;
    };
    Case<T> add = split(
        "zvAdd", Role::Out, [](const TLMSIMD& k, T* const* a, unsigned n) { k.zvAdd(a[0], a[1], a[2], a[3], a[4], a[5], n); },
        [](T ar, T ai, T br, T bi, T& re, T& im) {
            re = ar + br;
            im = ai + bi;
        });
    // Each pair lets a destination part share its array with a source part. Argument 4 may be aRe
    // or bRe, and argument 5 may be aIm or bIm.
    add.aliases = {{4, 0}, {5, 1}, {4, 2}, {5, 3}};
    cases.push_back(add);

    Case<T> mul = split(
        "zvMul_split", Role::Out,
        [](const TLMSIMD& k, T* const* a, unsigned n) {
            // This overload takes each complex array as a TLMSplitComplex struct of real and
            // imaginary pointers.
            const TLMSplitComplex<T> x{a[0], a[1]}, y{a[2], a[3]}, d{a[4], a[5]};
            k.zvMul(&x, &y, &d, n);
        },
        [](T ar, T ai, T br, T bi, T& re, T& im) { product(ar, ai, br, bi, re, im); });
    mul.aliases = {{4, 0}, {5, 1}, {4, 2}, {5, 3}};
    cases.push_back(mul);

    // In place: arguments srcDstRe, srcDstIm, srcRe, srcIm.
    Case<T> inPlace;
    inPlace.name = "zvMul_splitInPlace";
    // The first two arguments are both read and written, so they are inOut; the product replaces
    // their values.
    inPlace.args = {inOut<T>(), inOut<T>(), input<T>(), input<T>()};
    inPlace.run = [](const TLMSIMD& k, T* const* a, unsigned n) {
        const TLMSplitComplex<T> srcDst{a[0], a[1]}, src{a[2], a[3]};
        k.zvMul(&srcDst, &src, n);
    };
    inPlace.reference = [](T* const* a, unsigned n) {
        for (unsigned i = 0; i < n; ++i)
            product(a[0][i], a[1][i], a[2][i], a[3][i], a[0][i], a[1][i]);
    };
    cases.push_back(inPlace);

    cases.push_back(split(
        "zvMulAdd_split", Role::InOut,
        [](const TLMSIMD& k, T* const* a, unsigned n) { k.zvMulAdd(a[0], a[1], a[2], a[3], a[4], a[5], n); },
        [](T ar, T ai, T br, T bi, T& re, T& im) {
            T pr, pi;
            product(ar, ai, br, bi, pr, pi);
            // The product is rounded before the destination value is added; the two steps are not
            // fused.
            re = pr + re;
            im = pi + im;
        }));

    Case<T> mulAdd2;
    mulAdd2.name = "zvMulAdd2";
    // The first six arguments are sources: two left factors (0,1 and 2,3) and one shared right
    // factor (4,5). Four accumulators follow.
    for (int k = 0; k < 6; ++k)
        mulAdd2.args.push_back(input<T>());
    for (int k = 0; k < 4; ++k)
        mulAdd2.args.push_back(inOut<T>());
    mulAdd2.run = [](const TLMSIMD& k, T* const* a, unsigned n) {
        k.zvMulAdd2(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], n);
    };
    mulAdd2.reference = [](T* const* a, unsigned n) {
        for (unsigned i = 0; i < n; ++i)
        {
            T pr, pi;
            // Both products use the same right factor a[4], a[5]. The first accumulates into
            // arguments 6 and 7, the second into 8 and 9.
            product(a[0][i], a[1][i], a[4][i], a[5][i], pr, pi);
            a[6][i] = pr + a[6][i];
            a[7][i] = pi + a[7][i];
            product(a[2][i], a[3][i], a[4][i], a[5][i], pr, pi);
            a[8][i] = pr + a[8][i];
            a[9][i] = pi + a[9][i];
        }
    };
    cases.push_back(mulAdd2);

    // Interleaved forms, on arrays of 2n values.

    Case<T> interleavedMul;
    interleavedMul.name = "zvMul_complexValues";
    // With twice, each array holds 2n values, real and imaginary parts interleaved; complexArray
    // passes them to the kernel as complex values.
    interleavedMul.args = {input<T>(general<T>(), twice), input<T>(general<T>(), twice), output<T>(twice)};
    interleavedMul.run = [](const TLMSIMD& k, T* const* a, unsigned n) {
        k.zvMul(complexArray(a[0]), complexArray(a[1]), complexArray(a[2]), n);
    };
    interleavedMul.reference = [](T* const* a, unsigned n) {
        for (unsigned i = 0; i < n; ++i)
            product(a[0][2 * i], a[0][2 * i + 1], a[1][2 * i], a[1][2 * i + 1], a[2][2 * i], a[2][2 * i + 1]);
    };
    // The destination may be either source. The reference is still correct because product copies
    // all four inputs of an element before it writes that element.
    interleavedMul.aliases = {{2, 0}, {2, 1}};
    cases.push_back(interleavedMul);

    // Main loop (blocks of 4 float or 2 double values): dst + (product);
    // tail: (a.re b.re + dst.re) - a.im b.im, (a.re b.im + dst.im) + a.im b.re.
    Case<T> interleavedMulAdd;
    interleavedMulAdd.name = "zvMulAdd_complexValues";
    interleavedMulAdd.args = {input<T>(general<T>(), twice), input<T>(general<T>(), twice),
                              inOut<T>(general<T>(), twice)};
    interleavedMulAdd.run = [](const TLMSIMD& k, T* const* a, unsigned n) {
        k.zvMulAdd(complexArray(a[0]), complexArray(a[1]), complexArray(a[2]), n);
    };
    interleavedMulAdd.reference = [](T* const* a, unsigned n) {
        // Elements below nb follow the main loop's formula, and the remaining elements follow the
        // tail's.
        const unsigned nb = blocked(n, kIsFloat<T> ? 4 : 2);
        for (unsigned i = 0; i < n; ++i)
        {
            const T ar = a[0][2 * i], ai = a[0][2 * i + 1], br = a[1][2 * i], bi = a[1][2 * i + 1];
            T& dr = a[2][2 * i];
            T& di = a[2][2 * i + 1];
            if (i < nb)
            {
                T pr, pi;
                product(ar, ai, br, bi, pr, pi);
                dr = pr + dr;
                di = pi + di;
            }
            else
            {
                // The tail adds the destination before it subtracts the second product, so it
                // rounds differently. In float, with every part 2^-12 and dr = 1, the main loop
                // gives 0 + 1 = 1. The tail rounds 2^-24 + 1 to 1 and then subtracts 2^-24, giving
                // 0.99999994.
                dr = (ar * br + dr) - ai * bi;
                di = (ar * bi + di) + ai * br;
            }
        }
    };
    cases.push_back(interleavedMulAdd);
    return cases;
}
} // namespace

// The same case list is built separately for float and double.
INSTANTIATE_TEST_SUITE_P(Complex, FloatKernels, ::testing::ValuesIn(complexCases<float>()), CaseName());
INSTANTIATE_TEST_SUITE_P(Complex, DoubleKernels, ::testing::ValuesIn(complexCases<double>()), CaseName());
