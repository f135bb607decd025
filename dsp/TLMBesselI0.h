#pragma once
// Modified Bessel function of the first kind, order 0, for Kaiser windows.

/** I0(x) by its power series sum_k ((x/2)^k / k!)^2 over k = 0..32, summed in
    extended precision. Accurate for the Kaiser arguments used here (|x| <= 13).
    Any thread; pure. */
long double tlmBesselI0(long double x) noexcept;
