#include "KRTMenuId.h"

#include <cmath>

KRTMenuId::Decoded KRTMenuId::decode (int id) noexcept
{
    // Largest id encode can give: a + v = 65534.
    constexpr long long largest = 65534LL * 65535 / 2 + 65534;
    if (id <= 0 || id > largest)
        return {};
    // The diagonal n = a + v from the inverse triangular number, in single
    // precision; the steps after it put n right where rounding left it off
    // by one for large ids.
    long long n = (long long) std::floor ((std::sqrt (8.0f * (float) id + 1.0f) - 1.0f) * 0.5f);
    while (n > 0 && n * (n + 1) / 2 > id)
        --n;
    while ((n + 1) * (n + 2) / 2 <= id)
        ++n;
    const int value = (int) (id - n * (n + 1) / 2);
    const int action = (int) n - value;
    if (action < 1 || action > LastAction)
        return {};
    return { action, value };
}
