// vForce element-wise functions over the C library's scalar functions.
#include "platform/accelerate/VForce.h"

#include "platform/accelerate/AccelerateInternal.h"

namespace
{

// Applies f at unit stride. A count of *n <= 0 runs no iteration. Each element is read before its
// own output is written, so y may be x.
template <typename T, typename F>
void map(T* y, const T* x, const int* n, F f)
{
    for (int i = 0; i < *n; ++i)
        y[i] = f(x[i]);
}

// f receives y[i] first and x[i] second; each lambda below names its parameters for its own
// operation. z may be y or x, since each element is read before its output is written.
template <typename T, typename F>
void map2(T* z, const T* y, const T* x, const int* n, F f)
{
    for (int i = 0; i < *n; ++i)
        z[i] = f(y[i], x[i]);
}

template <typename T>
void sinCos(T* z, T* c, const T* x, const int* n)
{
    for (int i = 0; i < *n; ++i)
    {
        const T v = x[i]; // read once: z or c may be x itself
        // The result is stored at once; cos uses the saved v, so the store cannot change its
        // input.
        z[i] = std::sin(v);
        c[i] = std::cos(v);
    }
}

} // namespace

void vvsqrtf(float* y, const float* x, const int* n)
{
    // A negative input gives NaN, as the C library defines for sqrt.
    map(y, x, n, [](float v) { return std::sqrt(v); });
}

void vvsqrt(double* y, const double* x, const int* n)
{
    map(y, x, n, [](double v) { return std::sqrt(v); });
}

void vvrsqrtf(float* y, const float* x, const int* n)
{
    // Inputs of +0 and -0 give +inf and -inf, by division by the square root of zero.
    map(y, x, n, [](float v) { return 1.0f / std::sqrt(v); });
}

void vvrsqrt(double* y, const double* x, const int* n)
{
    map(y, x, n, [](double v) { return 1.0 / std::sqrt(v); });
}

void vvcopysignf(float* z, const float* y, const float* x, const int* n)
{
    // The magnitude is taken from y and the sign from x.
    map2(z, y, x, n, [](float magnitude, float sign) { return std::copysign(magnitude, sign); });
}

void vvcopysign(double* z, const double* y, const double* x, const int* n)
{
    map2(z, y, x, n, [](double magnitude, double sign) { return std::copysign(magnitude, sign); });
}

void vvexpf(float* y, const float* x, const int* n)
{
    map(y, x, n, [](float v) { return std::exp(v); });
}

void vvexp(double* y, const double* x, const int* n)
{
    map(y, x, n, [](double v) { return std::exp(v); });
}

void vvlogf(float* y, const float* x, const int* n)
{
    map(y, x, n, [](float v) { return std::log(v); });
}

void vvlog(double* y, const double* x, const int* n)
{
    map(y, x, n, [](double v) { return std::log(v); });
}

void vvpowf(float* z, const float* y, const float* x, const int* n)
{
    // The lambda swaps the operands, so z = x^y. For example, y = 2 and x = 3 give 9.
    map2(z, y, x, n, [](float exponent, float base) { return std::pow(base, exponent); });
}

void vvpow(double* z, const double* y, const double* x, const int* n)
{
    map2(z, y, x, n, [](double exponent, double base) { return std::pow(base, exponent); });
}

void vvsinf(float* y, const float* x, const int* n)
{
    map(y, x, n, [](float v) { return std::sin(v); });
}

void vvsin(double* y, const double* x, const int* n)
{
    map(y, x, n, [](double v) { return std::sin(v); });
}

void vvcosf(float* y, const float* x, const int* n)
{
    map(y, x, n, [](float v) { return std::cos(v); });
}

void vvcos(double* y, const double* x, const int* n)
{
    map(y, x, n, [](double v) { return std::cos(v); });
}

void vvsincosf(float* z, float* c, const float* x, const int* n)
{
    sinCos(z, c, x, n);
}

void vvsincos(double* z, double* c, const double* x, const int* n)
{
    sinCos(z, c, x, n);
}

void vvatanf(float* y, const float* x, const int* n)
{
    map(y, x, n, [](float v) { return std::atan(v); });
}

void vvatan(double* y, const double* x, const int* n)
{
    map(y, x, n, [](double v) { return std::atan(v); });
}

void vvatan2f(float* z, const float* y, const float* x, const int* n)
{
    // The ordinate y goes first, as in std::atan2.
    map2(z, y, x, n, [](float ordinate, float abscissa) { return std::atan2(ordinate, abscissa); });
}

void vvatan2(double* z, const double* y, const double* x, const int* n)
{
    map2(z, y, x, n, [](double ordinate, double abscissa) { return std::atan2(ordinate, abscissa); });
}

void vvfloorf(float* y, const float* x, const int* n)
{
    map(y, x, n, [](float v) { return std::floor(v); });
}

void vvfloor(double* y, const double* x, const int* n)
{
    map(y, x, n, [](double v) { return std::floor(v); });
}

void vvnintf(float* y, const float* x, const int* n)
{
    // The instantiated function template is passed directly as f to map.
    map(y, x, n, tlm_accelerate::roundHalfEven<float>);
}

void vvnint(double* y, const double* x, const int* n)
{
    map(y, x, n, tlm_accelerate::roundHalfEven<double>);
}
