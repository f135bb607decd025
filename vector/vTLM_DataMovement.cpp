/*
 * Copies, converts, moves, clears, fills, swaps and reverses arrays. Each typed overload goes to
 * one of three back ends: the C library block routines behind zero-length guards, plain element
 * loops, or platform routines (BLAS copies, vDSP conversions, clears, fills and reversal, and the
 * shared kernels() table). Nothing is stored between calls. The overloads differ only in element
 * type, stride and rounding choice.
 */
#include "vector/vTLM_DataMovement.h"

#include "platform/accelerate/Accelerate.h"
#include "vector/vTLM_Internal.h"

#include <cstring>

using vtlm_detail::kernels;

namespace
{

// The C library's block routines are declared with non-null pointers even for
// a length of 0, so an empty call must not reach them.
void copyBytes(void* dst, const void* src, std::size_t bytes)
{
    if (bytes != 0)
        std::memcpy(dst, src, bytes);
}

void moveBytes(void* dst, const void* src, std::size_t bytes)
{
    if (bytes != 0)
        std::memmove(dst, src, bytes);
}

void setBytes(void* dst, int value, std::size_t bytes)
{
    if (bytes != 0)
        std::memset(dst, value, bytes);
}

// The byte count is n times the element size, taken in size_t: 3 doubles give 24 bytes. When n =
// 0, copyBytes skips memcpy.
template <typename T>
void copyElements(const T* src, T* dst, unsigned n)
{
    copyBytes(dst, src, std::size_t(n) * sizeof(T));
}

// All-zero bytes give 0 for the integer types and +0.0 for float and double in IEEE form.
template <typename T>
void clearElements(T* dst, unsigned n)
{
    setBytes(dst, 0, std::size_t(n) * sizeof(T));
}

// static_cast keeps the value without scaling: short 1000 becomes 1000.0 and -32768 becomes
// -32768.0, both exact in float and double.
template <typename From, typename To>
void convert(const From* src, To* dst, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        dst[i] = static_cast<To>(src[i]);
}

template <typename T>
void fill(T* dst, T value, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        dst[i] = value;
}

// Only Truncate selects truncation; every other mode value makes the callers pick the rounding
// vDSP routine.
bool truncates(vTLM_RoundingMode mode)
{
    return mode == vTLM_RoundingMode::Truncate;
}

} // namespace

void vTLM_vCopy(const int* src, int* dst, unsigned n) { copyElements(src, dst, n); }
void vTLM_vCopy(const unsigned long* src, unsigned long* dst, unsigned n) { copyElements(src, dst, n); }
void vTLM_vCopy(const unsigned int* src, unsigned int* dst, unsigned n) { copyElements(src, dst, n); }
void vTLM_vCopy(const bool* src, bool* dst, unsigned n) { copyElements(src, dst, n); }
void vTLM_vCopy(const char* src, char* dst, unsigned n) { copyElements(src, dst, n); }
void vTLM_vCopy(const short* src, short* dst, unsigned n) { copyElements(src, dst, n); }
void vTLM_vCopy(const float* src, float* dst, unsigned n) { copyElements(src, dst, n); }
void vTLM_vCopy(const double* src, double* dst, unsigned n) { copyElements(src, dst, n); }

void vTLM_vCopy(const float* src, unsigned srcStride, float* dst, unsigned dstStride, unsigned n)
{
    cblas_scopy(static_cast<int>(n), src, static_cast<int>(srcStride), dst, static_cast<int>(dstStride));
}

void vTLM_vCopy(const double* src, unsigned srcStride, double* dst, unsigned dstStride, unsigned n)
{
    cblas_dcopy(static_cast<int>(n), src, static_cast<int>(srcStride), dst, static_cast<int>(dstStride));
}

// The vDSP conversions take a stride for each array, and 1 makes both contiguous.
void vTLM_vCopy(const int* src, float* dst, unsigned n) { vDSP_vflt32(src, 1, dst, 1, n); }
void vTLM_vCopy(const int* src, double* dst, unsigned n) { vDSP_vflt32D(src, 1, dst, 1, n); }
void vTLM_vCopy(const short* src, float* dst, unsigned n) { convert(src, dst, n); }
void vTLM_vCopy(const short* src, double* dst, unsigned n) { convert(src, dst, n); }

void vTLM_vCopy(const float* src, int* dst, unsigned n, vTLM_RoundingMode mode)
{
    // Both arms are void calls, so the conditional only picks the routine. Example: 2.7 gives 2
    // truncated and 3 rounded, and -2.7 gives -2 or -3.
    truncates(mode) ? vDSP_vfix32(src, 1, dst, 1, n) : vDSP_vfixr32(src, 1, dst, 1, n);
}

void vTLM_vCopy(const double* src, int* dst, unsigned n, vTLM_RoundingMode mode)
{
    truncates(mode) ? vDSP_vfix32D(src, 1, dst, 1, n) : vDSP_vfixr32D(src, 1, dst, 1, n);
}

void vTLM_vCopy(const float* src, short* dst, unsigned n, vTLM_RoundingMode mode)
{
    truncates(mode) ? vDSP_vfix16(src, 1, dst, 1, n) : vDSP_vfixr16(src, 1, dst, 1, n);
}

void vTLM_vCopy(const double* src, short* dst, unsigned n, vTLM_RoundingMode mode)
{
    truncates(mode) ? vDSP_vfix16D(src, 1, dst, 1, n) : vDSP_vfixr16D(src, 1, dst, 1, n);
}

// These strided forms pass the signed strides straight to vDSP. The float-to-int ones offer
// truncation only.
void vTLM_vCopy(const int* src, int srcStride, float* dst, int dstStride, unsigned n)
{
    vDSP_vflt32(src, srcStride, dst, dstStride, n);
}

void vTLM_vCopy(const int* src, int srcStride, double* dst, int dstStride, unsigned n)
{
    vDSP_vflt32D(src, srcStride, dst, dstStride, n);
}

void vTLM_vCopy(const float* src, int srcStride, int* dst, int dstStride, unsigned n)
{
    vDSP_vfix32(src, srcStride, dst, dstStride, n);
}

void vTLM_vCopy(const double* src, int srcStride, int* dst, int dstStride, unsigned n)
{
    vDSP_vfix32D(src, srcStride, dst, dstStride, n);
}

void vTLM_vCopy(const double* src, float* dst, unsigned n) { kernels().vNarrow(src, dst, n); }
// Narrowing and the finiteness check both happen inside the kernels, which return the flag from
// the same pass.
bool vTLM_vCopyFinite(const double* src, float* dst, unsigned n) { return kernels().vNarrowFinite(src, dst, n); }
void vTLM_vCopy(const float* src, double* dst, unsigned n) { kernels().vWiden(src, dst, n); }

// memmove behaves as if copying through a temporary, so src and dst may overlap, unlike in
// vTLM_vCopy.
void vTLM_vMove(const float* src, float* dst, unsigned n) { moveBytes(dst, src, std::size_t(n) * sizeof(float)); }
void vTLM_vMove(const double* src, double* dst, unsigned n) { moveBytes(dst, src, std::size_t(n) * sizeof(double)); }

void vTLM_vClr(float* dst, unsigned n) { clearElements(dst, n); }
void vTLM_vClr(double* dst, unsigned n) { clearElements(dst, n); }
void vTLM_vClr(unsigned int* dst, unsigned n) { clearElements(dst, n); }
void vTLM_vClr(char* dst, unsigned n) { clearElements(dst, n); }
void vTLM_vClr(int* dst, unsigned n) { clearElements(dst, n); }
void vTLM_vClr(short* dst, unsigned n) { clearElements(dst, n); }
// Strided clears go through vDSP, which writes only every stride-th element, n times.
void vTLM_vClr(float* dst, int stride, unsigned n) { vDSP_vclr(dst, stride, n); }
void vTLM_vClr(double* dst, int stride, unsigned n) { vDSP_vclrD(dst, stride, n); }

// Float and double fills use the kernels, while the unsigned and short forms use the plain loop.
void vTLM_vFill(float* dst, float value, unsigned n) { kernels().vFill(dst, value, n); }
void vTLM_vFill(double* dst, double value, unsigned n) { kernels().vFill(dst, value, n); }
void vTLM_vFill(unsigned int* dst, unsigned int value, unsigned n) { fill(dst, value, n); }
void vTLM_vFill(short* dst, short value, unsigned n) { fill(dst, value, n); }
// vDSP_vfilli reads the fill value through a pointer, so the address of the by-value parameter is
// passed, with stride 1.
void vTLM_vFill(int* dst, int value, unsigned n) { vDSP_vfilli(&value, dst, 1, n); }
// char is one byte, so n is already the byte count. memset stores value converted to unsigned char
// in each byte.
void vTLM_vFill(char* dst, char value, unsigned n) { setBytes(dst, value, n); }

void vTLM_vSwap(float* a, float* b, unsigned n) { kernels().vSwap(a, b, n); }
void vTLM_vSwap(double* a, double* b, unsigned n) { kernels().vSwap(a, b, n); }

// Reverses in place with stride 1: n = 4 turns 1 2 3 4 into 4 3 2 1.
void vTLM_vReverse(float* srcDst, unsigned n) { vDSP_vrvrs(srcDst, 1, n); }
void vTLM_vReverse(double* srcDst, unsigned n) { vDSP_vrvrsD(srcDst, 1, n); }
