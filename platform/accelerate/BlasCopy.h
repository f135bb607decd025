#pragma once
// BLAS copy stand-in: the two level-1 BLAS copies the vector library calls.
// Threads: any; nothing allocates or locks.

/// Copies n elements: y[j * incY] = x[j * incX] in BLAS's sense, where a
/// negative increment walks the vector from its far end (element j of a vector
/// with increment inc < 0 is at offset (n - 1 - j) * |inc|). n <= 0 does nothing.
void cblas_scopy(int n, const float* x, int incX, float* y, int incY);
void cblas_dcopy(int n, const double* x, int incX, double* y, int incY);
