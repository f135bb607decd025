#include "dsp/TLMConv.h"

#include "vector/vTLM_Arithmetic.h"
#include "vector/vTLM_Complex.h"
#include "vector/vTLM_Tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The smallest power of two >= 2 length - 1, at least 2 (and at most 2^31).
unsigned fftSizeFor(unsigned length)
{
    const unsigned long long need = 2ull * length;
    unsigned n = 2;
    while (n + 1ull < need && n < (1u << 31))
        n *= 2;
    return n;
}

// Output count from which FFT overlap-add beats the direct path, by a cost
// estimate of both per output sample. Where the estimate never favours the
// FFT (short responses), the direct path is always taken.
unsigned crossover(unsigned segment, unsigned hLength)
{
    const float x = static_cast<float>(segment);
    const float lnX = std::log(x);
    const float denominator = 8.0f * lnX - static_cast<float>(hLength) * 0.6931472f;
    const float t = 2.0f * 8.0f * (1.0f - 2.0f * x) * lnX / denominator;
    if (!(denominator < 0.0f) || !std::isfinite(t))
        return std::numeric_limits<unsigned>::max();
    const float rounded = t + 0.49999997f;
    return rounded <= 0.0f ? 0u : static_cast<unsigned>(rounded);
}
} // namespace

template <typename T>
TLMConv<T>::TLMConv(unsigned length)
    : mFftSize(fftSizeFor(length)),
      mSegment(mFftSize / 2),
      mForward(std::make_shared<vTLM_FFT::Fwd_RtoC<T>>(mFftSize)),
      mInverse(std::make_shared<vTLM_FFT::Inv_CtoR<T>>(mFftSize)),
      mHDirect(mSegment),
      mInput(mFftSize),
      mHRe(mFftSize),
      mHIm(mFftSize),
      mXRe(mFftSize),
      mXIm(mFftSize),
      mPreviousOffset(3 * mFftSize / 2),
      mRing(2 * mFftSize)
{
}

template <typename T>
bool TLMConv<T>::setH(const T* h, unsigned hLength, bool reversed) noexcept
{
    const unsigned L = mSegment;
    if (hLength > L)
        return false;
    mHLength = hLength;
    mZeroLead = L - hLength;

    // The direct path correlates with the time-reversed response; the FFT
    // path takes it in natural order.
    T* direct = mHDirect.data();
    T* natural = mInput.data();
    std::memset(natural, 0, sizeof(T) * mFftSize);
    std::memset(direct, 0, sizeof(T) * L);
    for (unsigned m = 0; m < hLength; ++m)
    {
        const T tap = h[m];
        direct[reversed ? m : hLength - 1 - m] = tap;
        natural[reversed ? hLength - 1 - m : m] = tap;
    }

    // H (true spectrum, packed). Bin 0 carries DC and Nyquist, which multiply
    // separately (mDcGain, mNyquistGain); the complex product leaves bin 0
    // alone.
    mForward->execute(natural, mHRe.data(), mHIm.data());
    mDcGain = mHRe.data()[0];
    mNyquistGain = mHIm.data()[0];
    mHRe.data()[0] = T(1);
    mHIm.data()[0] = T(0);
    mDirectBelow = crossover(L, hLength);
    return true;
}

template <typename T>
void TLMConv<T>::performConv() noexcept
{
    const unsigned N = mFftSize, L = mSegment;
    mPreviousOffset = mRingOffset + L;
    mRingOffset = (mRingOffset + N) % (2 * N);

    mForward->execute(mInput.data(), mXRe.data(), mXIm.data());
    mXRe.data()[0] *= mDcGain;
    mXIm.data()[0] *= mNyquistGain;
    TLMSplitComplex<T> x{mXRe.data(), mXIm.data()};
    const TLMSplitComplex<T> h{mHRe.data(), mHIm.data()};
    vTLM_zvMul(&x, &h, N / 2);
    mInverse->execute(mXRe.data(), mXIm.data(), mRing.data() + mRingOffset);
}

template <typename T>
void TLMConv<T>::process(const T* in, T* out, unsigned count) noexcept
{
    if (count == 0 || mHLength == 0)
    {
        if (count != 0)
            std::memset(out, 0, sizeof(T) * count);
        return;
    }
    if (count < mDirectBelow)
    {
        vTLM_vConv(in, 1, mHDirect.data(), 1, out, 1, count, mHLength);
        return;
    }

    const unsigned L = mSegment;
    const unsigned total = count + L - 1;
    const unsigned segments = (total + L - 1) / L;
    T* input = mInput.data();
    const T* ring = mRing.data();

    // Segment 0: the response's length of input, right-aligned in the segment.
    std::memset(input, 0, sizeof(T) * mZeroLead);
    std::memcpy(input + mZeroLead, in, sizeof(T) * mHLength);
    performConv();
    out[0] = ring[mRingOffset + L - 1];

    for (unsigned j = 1; j + 1 < segments; ++j)
    {
        std::memcpy(input, in + j * L - mZeroLead, sizeof(T) * L);
        performConv();
        vTLM_vAdd(ring + mRingOffset, ring + mPreviousOffset, out + (j - 1) * L + 1, L);
    }

    if (segments >= 2)
    {
        const unsigned rest = total - L * (segments - 1);
        std::memcpy(input, in + (segments - 1) * L - mZeroLead, sizeof(T) * rest);
        std::memset(input + rest, 0, sizeof(T) * (L - rest));
        performConv();
        vTLM_vAdd(ring + mRingOffset, ring + mPreviousOffset, out + (segments - 2) * L + 1, rest);
    }
}

template class TLMConv<float>;
