/*
 * Renders a value that glides along a cubic, one block at a time, into mRamp. setDestWithMinPerc
 * plans a glide: it sets the length, the guards and the coefficients. vRamp evaluates that glide
 * for the next block, updates mCurrent, mPrevious and mOutput, and ends with applyRampFunction.
 * When the value is steady, that function fills the buffer with the constant value, with a cache
 * to skip refills. vCrossfadeEqPwr reads the rendered buffer, so it must follow vRamp within a
 * block.
 */
#include "dsp/TLMEasingFloat.h"

#include "vector/vTLM_Arithmetic.h"
#include "vector/vTLM_DataMovement.h"
#include "vector/vTLM_Elementary.h"
#include "vector/vTLM_Shapes.h"
#include "vector/vTLM_Tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Rounding half away from zero as the glide length is computed: the largest
// value below one half, then truncation.
template <typename T>
constexpr T kAlmostHalf = T(0.49999999999999994);
// This float specialisation keeps the constant exactly representable just below one half.
template <>
constexpr float kAlmostHalf<float> = 0.49999997f;

// A count of samples from a non-negative real, truncated and held below the
// largest unsigned (a tiny rate must not overflow the conversion).
template <typename T>
unsigned toCount(T v) noexcept
{
    // Counts are capped at half the unsigned range, so later sums such as mRampPos + 1 stay in
    // range.
    const T top = static_cast<T>(std::numeric_limits<unsigned>::max() / 2);
    return v >= top ? static_cast<unsigned>(top) : static_cast<unsigned>(v);
}

// This maps a law of 0 to 1 onto a quarter-circle angle for the equal-power gains.
constexpr float kHalfPi = 1.5707964f;
} // namespace

template <typename T>
TLMEasingFloat<T>::TLMEasingFloat(unsigned maxBlockSize, double sampleRate)
    : mRatePerSample(static_cast<T>(10.0 / sampleRate)),
      mRamp(std::max(maxBlockSize, 1u)),
      mMaxBlockSize(std::max(maxBlockSize, 1u)),
      mSampleRate(sampleRate)
{
    // Only one entry is filled here; the cache records length 1, so a longer render refills.
    applyRampFunction(1);
}

template <typename T>
TLMEasingFloat<T>::TLMEasingFloat(unsigned maxBlockSize, const double* sampleRate, TLMResetter& resetter)
    : TLMEasingFloat(maxBlockSize, sampleRate != nullptr ? *sampleRate : 44100.0)
{
    resetter.append([this] { setToJumpToNext(); });
    mJumpToNext = true;
}

template <typename T>
T TLMEasingFloat<T>::limit(T v) const noexcept
{
    // On each side an owner's clamp takes precedence; a glide guard applies only when that clamp
    // is off.
    if (mLowClampOn)
        v = std::max(v, mLowClamp);
    else if (mFloorGuardOn)
        v = std::max(v, mFloorGuard);
    if (mHighClampOn)
        v = std::min(v, mHighClamp);
    else if (mCeilingGuardOn)
        v = std::min(v, mCeilingGuard);
    return v;
}

template <typename T>
void TLMEasingFloat<T>::resetTo(T v) noexcept
{
    // Setting mPrevious equal to v gives the next glide zero starting velocity.
    mCurrent = mDestination = mPrevious = mOutput = v;
    mEasing = false;
    mFloorGuardOn = mCeilingGuardOn = false;
    // The whole buffer is filled, so any n up to mMaxBlockSize reads v without another render.
    applyRampFunction(mMaxBlockSize);
}

template <typename T>
void TLMEasingFloat<T>::setDestWithMinPerc(T destination) noexcept
{
    if (!std::isfinite(destination))
        return;
    const T r = mRatePerSample;
    // The test !(r > 0) also catches zero, negative and NaN rates.
    if (mJumpToNext || std::isinf(r) || !(r > T(0)))
    {
        resetTo(destination);
        return;
    }

    const T x = mCurrent;
    mFloorGuardOn = mCeilingGuardOn = false;
    if (mEasing)
    {
        // A new destination mid-glide: the bent curve stays between the old
        // destination and the new one.
        const T y = mDestination;
        // For example, at x = 0.5 gliding up to y = 1 with a new destination 0.8, y > x, so the
        // ceiling becomes max(1, 0.8) = 1. Momentum can then bend the curve up to 1 but not past
        // it.
        if (x > y)
        {
            mFloorGuard = std::min(y, destination);
            mFloorGuardOn = true;
        }
        else if (y > x)
        {
            mCeilingGuard = std::max(y, destination);
            mCeilingGuardOn = true;
        }
    }
    // The guards were already cleared above, so arriving here ends any glide cleanly.
    if (x == destination)
    {
        mDestination = destination;
        mEasing = false;
        return;
    }
    mDestination = destination;
    mEasing = true;

    // Length: distance over rate, rounded, and at least a quarter of the
    // full-range time.
    const T d = destination - x;
    // When |d| > r this is |d| / r, and otherwise it is 1. For example, r = 1/4800 and d = 0.3
    // give 1440 steps. The floor q is 1200, so the length is 1440. With d = 0.1 the length is
    // raised to 1200.
    const T steps = d / std::clamp(d, -r, r) + kAlmostHalf<T>;
    const T q = (mRange / r) * T(0.25);
    const unsigned minimum = q > T(1) ? toCount(q) : 1u;
    mRampLength = std::max(toCount(steps), minimum);
    mRampPos = 0;

    // p(t) = a t^3 + b t^2 + c t + start: p(0) = x with the present velocity
    // v, p(1) = destination with zero velocity.
    const double xd = x, dd = destination;
    // The per-sample slope is scaled by the glide length because t runs from 0 to 1 over
    // mRampLength samples. This gives p(1) = destination and p'(1) = 0.
    const double v = (xd - static_cast<double>(mPrevious)) * mRampLength;
    mStart = xd;
    mA = 2.0 * (xd - dd) + v;
    mB = 3.0 * (dd - xd) - 2.0 * v;
    mC = v;
}

template <typename T>
void TLMEasingFloat<T>::vRamp(unsigned n) noexcept
{
    if (n == 0)
        return;
    T* ramp = mRamp.data();
    if (mEasing && mRampPos < mRampLength)
    {
        mCachedFillValid = false;
        const unsigned k = std::min(n, mRampLength - mRampPos);
        const T length = static_cast<T>(mRampLength);
        // Values of t start at (pos + 1) / length, so the glide's last sample is t = 1. For
        // example, length 4, pos 0 and n 3 give 0.25, 0.5 and 0.75; the next block starts at 1.
        vTLM_vRamp(static_cast<T>(mRampPos + 1) / length, T(1) / length, ramp, k);
        if (k < n)
            vTLM_vFill(ramp + k, T(1), n - k);
        mRampPos += k;

        const T coefficients[4] = {static_cast<T>(mA), static_cast<T>(mB), static_cast<T>(mC),
                                   static_cast<T>(mStart)};
        vTLM_vPoly(ramp, coefficients, 4, ramp, n);

        const bool hasLow = mLowClampOn || mFloorGuardOn;
        const bool hasHigh = mHighClampOn || mCeilingGuardOn;
        if (hasLow || hasHigh)
        {
            const T lo = hasLow ? (mLowClampOn ? mLowClamp : mFloorGuard) : -std::numeric_limits<T>::infinity();
            const T hi = hasHigh ? (mHighClampOn ? mHighClamp : mCeilingGuard) : std::numeric_limits<T>::infinity();
            vTLM_vClip(ramp, lo, hi, ramp, n);
        }

        mPrevious = mCurrent;
        // At the glide's end the exact destination is stored instead of the evaluated cubic, so
        // rounding cannot leave the value just off it.
        mCurrent = limit(mRampPos == mRampLength ? mDestination : ramp[n - 1]);
        // With n = 1, mPrevious stays the former mCurrent; otherwise it is the second-to-last
        // sample, so the next glide gets the true per-sample slope.
        if (n >= 2)
            mPrevious = limit(ramp[n - 2]);
        mOutput = mCurrent;
    }
    else
    {
        // The glide reached its destination in an earlier block.
        mEasing = false;
        mPrevious = mCurrent;
        mOutput = mCurrent;
    }
    applyRampFunction(n);
    // Any render consumes a pending jump request.
    mJumpToNext = false;
}

template <typename T>
void TLMEasingFloat<T>::applyRampFunction(unsigned n) noexcept
{
    if (mEasing)
    {
        // While easing, vRamp has already written the buffer, so only its last value is read.
        mOutput = mRamp.data()[n - 1];
        return;
    }
    if (mCachedFillValid && mCachedFillValue == mOutput && mCachedFillLength >= n)
        return;
    vTLM_vFill(mRamp.data(), mOutput, n);
    mCachedFillValue = mOutput;
    mCachedFillLength = n;
    mCachedFillValid = true;
}

template <typename T>
void TLMEasingFloat<T>::vCrossfadeEqPwr(T* scratch, T* a, const T* b, T* dst, unsigned n) noexcept
{
    const T* ramp = mRamp.data();
    if (mEasing)
    {
        // These steps compute scratch = sin(pi r / 2), then a *= scratch, then scratch = cos(pi r
        // / 2), then dst = b * scratch + a.
        vTLM_vsMul(ramp, T(kHalfPi), scratch, n);
        vTLM_vSin(scratch, scratch, n);
        vTLM_vMul(scratch, a, n);
        vTLM_vsMul(ramp, T(kHalfPi), scratch, n);
        vTLM_vCos(scratch, scratch, n);
        vTLM_vMulAdd(b, scratch, a, dst, n);
        return;
    }
    // When steady, the law is constant, so one pair of sine and cosine gains covers the block.
    const T r = ramp[0];
    if (r == T(0))
    {
        if (dst != b)
            std::memmove(dst, b, sizeof(T) * n);
    }
    else if (r == T(1))
    {
        if (dst != a)
            std::memmove(dst, a, sizeof(T) * n);
    }
    else
    {
        const T angle = r * T(kHalfPi);
        vTLM_vsMulsMulAdd(a, std::sin(angle), b, std::cos(angle), dst, n);
    }
}

template class TLMEasingFloat<float>;
template class TLMEasingFloat<double>;
