#include "include/core/SkM44.h"

#include <algorithm>

SkM44::SkM44(const SkMatrix& m)
{
    // x, y and w of the 3x3 matrix go to rows and columns 0, 1 and 3.
    const int idx[3] = {0, 1, 3};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) setRC(idx[r], idx[c], m.get(r * 3 + c));
}

SkMatrix SkM44::asM33() const
{
    SkMatrix m;
    m.setAll(rc(0, 0), rc(0, 1), rc(0, 3), rc(1, 0), rc(1, 1), rc(1, 3), rc(3, 0), rc(3, 1), rc(3, 3));
    return m;
}

bool operator==(const SkM44& a, const SkM44& b) { return std::equal(a.m_, a.m_ + 16, b.m_); }
