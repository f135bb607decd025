#include "platform/accelerate/AccelerateInternal.h"

namespace tlm_accelerate
{

void unitRoot(std::uint64_t k, std::uint64_t n, long double& c, long double& s)
{
    constexpr long double quarterPi = 0.785398163397448309615660845819875721L;
    // The angle is (pi/4) * a / n with a = 8k: fold it into [0, pi/4].
    std::uint64_t a = 8 * (k % n);
    bool negateSin = false;
    bool negateCos = false;
    bool swap = false;
    if (a > 4 * n) // (pi, 2pi): mirror about the real axis
    {
        a = 8 * n - a;
        negateSin = true;
    }
    if (a > 2 * n) // (pi/2, pi]: mirror about the imaginary axis
    {
        a = 4 * n - a;
        negateCos = true;
    }
    if (a > n) // (pi/4, pi/2]: exchange cosine and sine
    {
        a = 2 * n - a;
        swap = true;
    }
    const long double angle = quarterPi * static_cast<long double>(a) / static_cast<long double>(n);
    long double cosine = std::cos(angle);
    long double sine = std::sin(angle);
    if (swap)
        std::swap(cosine, sine);
    c = negateCos ? -cosine : cosine;
    s = negateSin ? -sine : sine;
}

} // namespace tlm_accelerate
