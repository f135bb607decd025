#include "platform/accelerate/BlasCopy.h"

#include <cstddef>

namespace
{

// Offset of element j of an n-element BLAS vector with increment inc: a
// negative increment starts from the far end.
inline std::ptrdiff_t blasOffset(int j, int n, int inc)
{
    const std::ptrdiff_t step = inc;
    return inc >= 0 ? j * step : (static_cast<std::ptrdiff_t>(n) - 1 - j) * -step;
}

template <typename T>
void copy(int n, const T* x, int incX, T* y, int incY)
{
    for (int j = 0; j < n; ++j)
        y[blasOffset(j, n, incY)] = x[blasOffset(j, n, incX)];
}

} // namespace

void cblas_scopy(int n, const float* x, int incX, float* y, int incY)
{
    copy(n, x, incX, y, incY);
}

void cblas_dcopy(int n, const double* x, int incX, double* y, int incY)
{
    copy(n, x, incX, y, incY);
}
