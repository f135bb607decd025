#include "Complex64Taps.h"

#include <cmath>

namespace iirtest {

namespace {

ComplexL roundedToDouble(ComplexL c)
{
    return {(long double)(double)c.real(), (long double)(double)c.imag()};
}

}  // namespace

ComplexFilter complexFilterFromCoefficients(const std::vector<ComplexL>& num, const std::vector<ComplexL>& den)
{
    ComplexFilter f;
    for (const ComplexL& v : num)
        f.b.push_back(roundedToDouble(v / den[0]));
    for (size_t k = 1; k < den.size(); ++k)
        f.a.push_back(roundedToDouble(-den[k] / den[0]));
    return f;
}

ComplexFilter randomComplexFilter(int order, std::mt19937& rng, long double maxRadius)
{
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_real_distribution<double> radius(0.0, double(maxRadius));
    std::uniform_real_distribution<double> angle(-3.14159265358979, 3.14159265358979);
    // Denominator 1 + d_1 z^-1 + ... + d_N z^-N as the product of (1 - p z^-1).
    std::vector<ComplexL> den{1.0L};
    for (int k = 0; k < order; ++k) {
        const ComplexL pole = std::polar((long double)radius(rng), (long double)angle(rng));
        den.push_back(0.0L);
        for (size_t j = den.size() - 1; j > 0; --j)
            den[j] -= pole * den[j - 1];
    }
    std::vector<ComplexL> num;
    for (int k = 0; k <= order; ++k)
        num.push_back(ComplexL(unit(rng), unit(rng)) / (long double)(order + 1));
    return complexFilterFromCoefficients(num, den);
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
    TapArray taps(16 * a.size(), unread);
    for (size_t j = 0; j < a.size(); ++j) {
        storeFourDouble(a[j], &taps[16 * j]);
        storeFourDouble(c[j], &taps[16 * j + 4]);
    }
    return taps;
}

}  // namespace iirtest
