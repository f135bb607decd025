#include "dsp/TLMFR2FIR.h"

#include "vector/vTLM_Arithmetic.h"
#include "vector/vTLM_DataMovement.h"
#include "vector/vTLM_Elementary.h"

#include <algorithm>
#include <cstring>

namespace
{
// At least 2, at most 2^31.
unsigned powerOfTwoAtLeast(unsigned length)
{
    unsigned n = 2;
    while (n < length && n < (1u << 31))
        n *= 2;
    return n;
}

// dB to natural-log units: ln(10) / 20.
constexpr double kDbToNeper = 0.11512925464970228;
} // namespace

template <typename T>
TLMFR2FIR<T>::TLMFR2FIR(const double*, unsigned length, bool linearPhase)
    : mLinearPhase(linearPhase),
      mFftSize(powerOfTwoAtLeast(length)),
      mHalf(mFftSize / 2),
      mRe(mFftSize),
      mIm(mFftSize),
      mTmpRe(linearPhase ? 0u : mFftSize),
      mTmpIm(linearPhase ? 0u : mFftSize),
      mForward(mFftSize),
      mInverse(mFftSize),
      mInverseReal(mFftSize)
{
}

template <typename T>
void TLMFR2FIR<T>::mirrorAndInvert() noexcept
{
    // The even spectrum of a real, zero-phase response; its inverse is real
    // and symmetric. The imaginary parts start at zero on every call.
    T* re = mRe.data();
    for (unsigned k = 1; k < mHalf; ++k)
        re[mFftSize - k] = re[k];
    re[mHalf] = re[mHalf - 1];
    vTLM_vClr(mIm.data(), mFftSize);
    mInverse.execute(re, mIm.data(), re, mIm.data());
}

template <typename T>
void TLMFR2FIR<T>::calc(T* out, bool inDb) noexcept
{
    T* re = mRe.data();
    T* im = mIm.data();
    const unsigned N = mFftSize, half = mHalf;

    if (mLinearPhase)
    {
        if (inDb)
        {
            vTLM_vsMul(re, static_cast<T>(kDbToNeper), re, half);
            vTLM_vExp(re, re, half);
        }
        mirrorAndInvert();
        // Rotated by N / 2: the centre of the symmetric response at tap N / 2.
        std::memcpy(out, re + half, sizeof(T) * half);
        std::memcpy(out + half, re, sizeof(T) * half);
        return;
    }

    // Minimum phase: log magnitude -> real cepstrum -> folded (causal) ->
    // spectrum of log magnitude and phase -> exponential -> taps.
    if (inDb)
        vTLM_vsMul(re, static_cast<T>(kDbToNeper), re, half);
    else
        vTLM_vLog(re, re, half);
    mirrorAndInvert();
    for (unsigned k = 1; k < half; ++k)
        re[k] *= T(2);
    vTLM_vClr(re + half, N - half);
    vTLM_vClr(im, N);

    T* tmpRe = mTmpRe.data();
    T* tmpIm = mTmpIm.data();
    mForward.execute(re, im, tmpRe, tmpIm);
    vTLM_vSinCos(tmpIm, im, re, N);  // sin and cos of the phase
    vTLM_vExp(tmpRe, tmpRe, N);      // the magnitude
    vTLM_vMul(tmpRe, im, tmpIm, N);
    vTLM_vMul(re, tmpRe, N);
    tmpIm[0] = tmpRe[half];          // packed Nyquist
    mInverseReal.execute(tmpRe, tmpIm, out);
}

template class TLMFR2FIR<double>;
