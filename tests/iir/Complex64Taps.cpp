/*
 * Builds the double-precision tap arrays of the complex kernels from long-double coefficients.
 * kernelTapsOf normalizes the taps and rounds each part to double. xTapTable and yTapTable then
 * lay them out in four-double form, and the feedback rows also carry the pair coefficients.
 */
#include "Complex64Taps.h"

namespace iirtest {

namespace {

ComplexL tapRoundedToDouble(ComplexL c)
{
    return {(long double)(double)c.real(), (long double)(double)c.imag()};
}

}  // namespace

KernelTaps64fc kernelTapsOf(const std::vector<ComplexL>& num, const std::vector<ComplexL>& den)
{
    KernelTaps64fc taps;
    for (const ComplexL& v : num)
        taps.b.push_back(tapRoundedToDouble(v / den[0]));
    for (size_t k = 1; k < den.size(); ++k)
        taps.a.push_back(tapRoundedToDouble(-den[k] / den[0]));
    return taps;
}

std::vector<ComplexL> denominatorOf(const KernelTaps64fc& taps)
{
    std::vector<ComplexL> den{1.0L};
    for (const ComplexL& v : taps.a)
        den.push_back(-v);
    return den;
}

void storeFourDouble(ComplexL c, double* out)
{
    out[0] = double(c.real());
    out[1] = double(c.imag());
    out[2] = double(c.imag());
    out[3] = double(c.real());
}

TapArray xTapTable(const std::vector<ComplexL>& b)
{
    TapArray taps(4 * b.size());
    for (size_t k = 0; k < b.size(); ++k)
        storeFourDouble(b[k], &taps[4 * k]);
    return taps;
}

std::vector<ComplexL> pairCoefficients(const std::vector<ComplexL>& a)
{
    std::vector<ComplexL> c(a.size());
    for (size_t j = 0; j < a.size(); ++j)
        c[j] = a[0] * a[j] + (j + 1 < a.size() ? a[j + 1] : ComplexL(0.0L));
    return c;
}

TapArray yTapTable(const std::vector<ComplexL>& a, double unread)
{
    return yTapTable(a, pairCoefficients(a), unread);
}

TapArray yTapTable(const std::vector<ComplexL>& a, const std::vector<ComplexL>& c, double unread)
{
    // Offsets 8 to 15 of each row keep the unread filler.
    TapArray taps(16 * a.size(), unread);
    for (size_t j = 0; j < a.size(); ++j) {
        storeFourDouble(a[j], &taps[16 * j]);
        storeFourDouble(c[j], &taps[16 * j + 4]);
    }
    return taps;
}

}  // namespace iirtest
