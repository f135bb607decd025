#pragma once
// vForce stand-in: the element-wise functions of Accelerate's vForce that the
// vector library calls, with vForce's names and argument orders (output array
// first, then the inputs, then a pointer to the element count). Each result is
// the C library's function of the element (expf, logf, ... for float; exp,
// log, ... for double). n <= 0 does nothing. An output may be exactly an
// input (in place). Threads: any; nothing allocates or locks.

/// y = sqrt(x).
void vvsqrtf(float* y, const float* x, const int* n);
void vvsqrt(double* y, const double* x, const int* n);
/// y = 1 / sqrt(x).
void vvrsqrtf(float* y, const float* x, const int* n);
void vvrsqrt(double* y, const double* x, const int* n);
/// z = the magnitude of y with the sign of x (magnitude first, sign second).
void vvcopysignf(float* z, const float* y, const float* x, const int* n);
void vvcopysign(double* z, const double* y, const double* x, const int* n);
/// y = e^x.
void vvexpf(float* y, const float* x, const int* n);
void vvexp(double* y, const double* x, const int* n);
/// y = ln(x) (-inf at 0, NaN below).
void vvlogf(float* y, const float* x, const int* n);
void vvlog(double* y, const double* x, const int* n);
/// z = x^y. Note the order: the exponent y comes before the base x.
void vvpowf(float* z, const float* y, const float* x, const int* n);
void vvpow(double* z, const double* y, const double* x, const int* n);
/// y = sin(x).
void vvsinf(float* y, const float* x, const int* n);
void vvsin(double* y, const double* x, const int* n);
/// y = cos(x).
void vvcosf(float* y, const float* x, const int* n);
void vvcos(double* y, const double* x, const int* n);
/// z = sin(x) and c = cos(x) (sine first).
void vvsincosf(float* z, float* c, const float* x, const int* n);
void vvsincos(double* z, double* c, const double* x, const int* n);
/// y = atan(x).
void vvatanf(float* y, const float* x, const int* n);
void vvatan(double* y, const double* x, const int* n);
/// z = atan2(y, x): the ordinate y comes first.
void vvatan2f(float* z, const float* y, const float* x, const int* n);
void vvatan2(double* z, const double* y, const double* x, const int* n);
/// y = floor(x).
void vvfloorf(float* y, const float* x, const int* n);
void vvfloor(double* y, const double* x, const int* n);
/// y = the nearest integer to x, halfway cases to even (0.5 gives 0, 1.5 gives 2),
/// whatever the thread's rounding mode.
void vvnintf(float* y, const float* x, const int* n);
void vvnint(double* y, const double* x, const int* n);
