#include "dsp/TLMSRC.h"

#include "platform/accelerate/VDSP.h"
#include "dsp/TLMBesselI0.h"
#include "dsp/TLMFiniteGuard.h"
#include "vector/vTLM_Arithmetic.h"
#include "vector/vTLM_DataMovement.h"
#include "vector/vTLM_Statistics.h"
#include "vector/vTLM_Tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <type_traits>

namespace
{
constexpr double kPi = 3.14159265358979323846;

bool rateInBounds(double rate) { return rate >= 8000.0 && rate <= 1536000.0; }
} // namespace

template <typename Sample, typename Filter, bool OwnsBuffers>
void TLMSRC<Sample, Filter, OwnsBuffers>::setup(unsigned channels, unsigned inCapacity, double sourceRate,
                                                double destRate)
{
    if (mSetupDone)
        throw std::runtime_error("TLMSRC: can't call setup twice");
    if (!rateInBounds(sourceRate))
        throw std::runtime_error("TLMSRC: source Sr is out of bounds");
    mSourceRate = std::floor(sourceRate);
    if (!rateInBounds(destRate))
        throw std::runtime_error("TLMSRC: dest Sr is out of bounds");
    mDestRate = std::floor(destRate);
    mChannels = channels;
    mInCapacity = inCapacity;

    const double ratio = mDestRate / mSourceRate;
    if (ratio == 1.0)
    {
        mMode = Equal;
        mOutCapacity = inCapacity;
        mSetupDone = true;
        return;
    }
    mMode = ratio > 1.0 ? Up : Down;
    mRatio = ratio > 1.0 ? ratio : 1.0 / ratio;
    mNonInteger = mRatio != std::floor(mRatio);
    if (mNonInteger)
    {
        const unsigned g = std::gcd(static_cast<unsigned>(mSourceRate), static_cast<unsigned>(mDestRate));
        mUp = static_cast<unsigned>(std::round(mDestRate / g));
        mDown = static_cast<unsigned>(std::round(mSourceRate / g));
    }
    design();

    const unsigned ceilRatio = static_cast<unsigned>(std::ceil(mRatio));
    if (mMode == Up)
        mOutCapacity = static_cast<unsigned>(std::trunc(inCapacity * mRatio)) + (mNonInteger ? ceilRatio : 0u);
    else
        mOutCapacity = static_cast<unsigned>(std::ceil((inCapacity + (mNonInteger ? ceilRatio : 0u)) / mRatio));
    mMaxOutFrames = ceilRatio + mOutCapacity;

    if (mNonInteger)
        mHistory = mTaps / mUp;
    else if (mMode == Up)
        mHistory = static_cast<unsigned>(std::ceil(mTaps / mRatio));
    else
        mHistory = mTaps;
    // Room for the tail each path may leave behind beyond mHistory (up to one
    // output step of input) plus a whole input block, so an append never fails.
    mSourceCapacity = mHistory + mInCapacity + ceilRatio + (mNonInteger ? mDown + 1u : 0u);
    mSource.clear();
    mOutFloat.clear();
    for (unsigned c = 0; c < mChannels; ++c)
    {
        mSource.emplace_back(mSourceCapacity);
        mOutFloat.emplace_back(mMaxOutFrames);
    }
    if (mNonInteger)
        buildBranches(mUp);
    else if (mMode == Up)
    {
        buildBranches(static_cast<unsigned>(mRatio));
        findPassBranch(static_cast<unsigned>(mRatio));
        buildBank(static_cast<unsigned>(mRatio));
    }
    mSetupDone = true;
    reset();
}

template <typename Sample, typename Filter, bool OwnsBuffers>
void TLMSRC<Sample, Filter, OwnsBuffers>::design()
{
    const double r = mNonInteger ? double(std::max(mUp, mDown)) : mRatio;
    mCutoff = 1.0 / r;
    const double fc = mCutoff;
    const double delta = fc * 1.09297052154195 - fc;
    const double attenuation = mAttenuation - 6.0 * mRatio;
    const double f = mNonInteger ? double(mDown) : std::trunc(mRatio);
    mTaps = static_cast<unsigned>(std::ceil(std::max((attenuation - 7.95) / 14.36, 1.0) / delta / (2.0 * f)) * 2.0 * f) + 1u;

    const long double i0Beta = tlmBesselI0(mBeta);
    const double centre = (mTaps - 1) / 2.0;
    mCoefficients = TLMArray<Filter>(mTaps);
    for (unsigned n = 0; n < mTaps; ++n)
    {
        const double x = fc * (n - centre);
        const double sinc = x == 0.0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
        const double t = 2.0 * n / (mTaps - 1) - 1.0;
        const long double window = tlmBesselI0(mBeta * std::sqrt(std::max(0.0, 1.0 - t * t))) / i0Beta;
        // Reversed order: the filters below walk the input forwards.
        mCoefficients.data()[mTaps - 1 - n] = static_cast<Filter>(fc * sinc * static_cast<double>(window));
    }
}

template <typename Sample, typename Filter, bool OwnsBuffers>
void TLMSRC<Sample, Filter, OwnsBuffers>::buildBranches(unsigned phases)
{
    mBranchStride = (mTaps + phases - 1) / phases;
    mBranches = TLMArray<Filter>(phases * mBranchStride);
    mBranchOffset.assign(phases, 0);
    mBranchLength.assign(phases, 0);
    for (unsigned o = 0; o < phases; ++o)
    {
        mBranchOffset[o] = o * mBranchStride;
        unsigned length = 0;
        for (unsigned m = o; m < mTaps; m += phases)
            mBranches.data()[o * mBranchStride + length++] = mCoefficients.data()[m];
        mBranchLength[o] = length;
    }
}

template <typename Sample, typename Filter, bool OwnsBuffers>
void TLMSRC<Sample, Filter, OwnsBuffers>::findPassBranch(unsigned phases)
{
    mPassBranch = -1;
    for (unsigned o = 0; o < phases; ++o)
    {
        const Filter* b = mBranches.data() + mBranchOffset[o];
        unsigned d = 0;
        for (unsigned j = 1; j < mBranchLength[o]; ++j)
            if (std::fabs(b[j]) > std::fabs(b[d]))
                d = j;
        // The centre product must be exact (a power of two), and the bound in
        // passesThrough holds for branches of up to 1024 taps.
        int exponent = 0;
        if (mBranchLength[o] == 0 || mBranchLength[o] > 1024 || std::frexp(double(b[d]), &exponent) != 0.5)
            continue;
        double rest = 0.0;
        for (unsigned j = 0; j < mBranchLength[o]; ++j)
            rest += j == d ? 0.0 : std::fabs(double(b[j]));
        if (rest < std::ldexp(double(b[d]), -40))
        {
            mPassBranch = int(o);
            mPassTap = d;
            mPassGain = b[d];
            mPassRest = rest;
            return;
        }
    }
}

template <typename Sample, typename Filter, bool OwnsBuffers>
void TLMSRC<Sample, Filter, OwnsBuffers>::buildBank(unsigned phases)
{
    // Phase 0 reads its branch from the first held sample, every other phase
    // from the second; led by one zero tap, the later phases line up with
    // phase 0 when their branches are one tap shorter (an odd filter length
    // of one more than a multiple of the phase count).
    mBankSpan = 0;
    if constexpr (std::is_same_v<Filter, float>)
    {
        const unsigned span = mBranchLength[0];
        for (unsigned p = 1; p < phases; ++p)
            if (mBranchLength[(phases - p) % phases] + 1 != span)
                return;
        mBank = TLMArray<Filter>(phases * span);
        mLaterBank = TLMArray<Filter>((phases - 1) * (span - 1));
        for (unsigned p = 0; p < phases; ++p)
        {
            const unsigned o = (phases - p) % phases;
            const Filter* branch = mBranches.data() + mBranchOffset[o];
            Filter* row = mBank.data() + p * span;
            const unsigned lead = p > 0 ? 1u : 0u;
            std::fill(row, row + lead, Filter(0));
            std::copy_n(branch, mBranchLength[o], row + lead);
            if (p > 0)
                std::copy_n(branch, mBranchLength[o], mLaterBank.data() + (p - 1) * (span - 1));
        }
        mPeaks = TLMArray<Filter>(mMaxOutFrames / phases + 1);
        mBankSpan = span;
    }
}

template <typename Sample, typename Filter, bool OwnsBuffers>
bool TLMSRC<Sample, Filter, OwnsBuffers>::bankReads() const noexcept
{
    // A zero tap adds +0 * x to a sum that is still +0, which leaves it +0
    // for every finite x, so the bank's outputs are the branches' to the bit;
    // an infinite sample (a huge input scaled up by the factor) would make it
    // NaN, so while one may be held the branches run on their own.
    return mBankSpan > 0 && mChannels == 2 && mUnboundedHeld == 0;
}

template <typename Sample, typename Filter, bool OwnsBuffers>
bool TLMSRC<Sample, Filter, OwnsBuffers>::passesThrough(const Filter* source, unsigned steps) const noexcept
{
    // Output q sums the products of source[q .. q + length - 1] with the
    // branch, in whatever order a kernel adds them. With a = the centre
    // product source[q + d] * c (exact: c is a power of two) and M the largest
    // |source| read, every partial sum of the other products stays below
    // (1 + 2^-10)(rest * M + 2^-140) (the last term covers products that fall
    // below the normal range). When |a| is at least 2^26 times that bound,
    // each such sum is below half the spacing of floats around a, so adding
    // it to a, or a to it, gives a, and so does every later addition: the
    // output is a.
    Filter largest = 0, smallest = 0;
    vTLM_maxMag(source, &largest, steps + mBranchLength[unsigned(mPassBranch)] - 1);
    vTLM_minMag(source + mPassTap, &smallest, steps);
    const double bound = std::ldexp((1.0 + std::ldexp(1.0, -10)) * (mPassRest * largest + std::ldexp(1.0, -140)), 26);
    return std::isfinite(bound) && double(smallest) * std::fabs(double(mPassGain)) >= bound;
}

template <typename Sample, typename Filter, bool OwnsBuffers>
void TLMSRC<Sample, Filter, OwnsBuffers>::reset() noexcept
{
    if (!mSetupDone || mMode == Equal)
        return;
    for (auto& channel : mSource)
        std::fill(channel.data(), channel.data() + channel.size(), Filter(0));
    mHeld = mHistory;
    mUnboundedHeld = 0;
    mZeroRun = mHistory;
    mInPos = 0;
    mOutPos = 0;
}

template <typename Sample, typename Filter, bool OwnsBuffers>
bool TLMSRC<Sample, Filter, OwnsBuffers>::appendInput(const TLMAudioBuffer<Sample>& input, unsigned frames) noexcept
{
    bool allZero = true;
    const unsigned numInputs = input.mNumChannels;
    for (unsigned c = 0; c < mChannels; ++c)
    {
        Filter* dst = mSource[c].data() + mHeld;
        // Narrowed and checked in one pass: a sample that is not finite as a
        // float is silence.
        if (!vTLM_vCopyFinite(input.mChannels[numInputs == 1 ? 0 : std::min(c, numInputs - 1)], dst, frames))
            tlmZeroNonFinite(dst, frames);
        Filter largest = 0;
        vTLM_maxMag(dst, &largest, frames);
        allZero = allZero && largest == Filter(0);
        // A finite sum of squares bounds every sample below 2^64, far from
        // where scaling by the factor could overflow. Samples this small
        // cannot make the sum overflow, whatever the order of its additions
        // (twice the exact sum is the margin); larger ones are summed to see.
        if (!(double(largest) * largest * frames * 2.0 < std::numeric_limits<float>::max()) &&
            !std::isfinite(tlmGuardFloatBlock(dst, frames)))
            mUnboundedHeld = mHeld + frames;
    }
    return allZero;
}

template <typename Sample, typename Filter, bool OwnsBuffers>
void TLMSRC<Sample, Filter, OwnsBuffers>::consume(unsigned count) noexcept
{
    count = std::min(count, mHeld);
    for (auto& channel : mSource)
        std::memmove(channel.data(), channel.data() + count, (mHeld - count) * sizeof(Filter));
    mHeld -= count;
    mUnboundedHeld -= std::min(count, mUnboundedHeld);
}

template <typename Sample, typename Filter, bool OwnsBuffers>
unsigned TLMSRC<Sample, Filter, OwnsBuffers>::processSrc(const TLMAudioBuffer<Sample>& input, unsigned frames,
                                                         TLMAudioBuffer<Sample>& output) noexcept
{
    if (!mSetupDone || frames > mInCapacity || frames == 0 || input.mNumChannels == 0)
        return 0;
    if (mMode == Equal)
    {
        output.fill(&input, frames);
        return frames;
    }
    if (mChannels == 0 || output.mNumChannels < mChannels)
        return 0;
    const bool allZero = appendInput(input, frames);
    Sample* const* out = output.mChannels.data();
    if (mNonInteger)
    {
        mHeld += frames;
        return resampleRational(out);
    }
    if (mMode == Up)
        return upsampleInteger(frames, allZero, out);
    mHeld += frames;
    return downsampleInteger(out);
}

template <typename Sample, typename Filter, bool OwnsBuffers>
unsigned TLMSRC<Sample, Filter, OwnsBuffers>::upsampleInteger(unsigned frames, bool allZero,
                                                              Sample* const* output) noexcept
{
    const unsigned out = filterPhases(frames, allZero);
    const unsigned r = static_cast<unsigned>(mRatio);
    const unsigned steps = out / r;
    for (unsigned c = 0; c < mChannels && out > 0; ++c)
        for (unsigned p = 0; p < r; ++p)
            vDSP_vspdp(mOutFloat[c].data() + p * steps, 1, output[c] + p, r, steps);
    return out;
}

template <typename Sample, typename Filter, bool OwnsBuffers>
unsigned TLMSRC<Sample, Filter, OwnsBuffers>::upsamplePhases(const TLMAudioBuffer<Sample>& input,
                                                             unsigned frames) noexcept
{
    if (!mSetupDone || mMode != Up || mNonInteger || frames > mInCapacity || frames == 0 ||
        input.mNumChannels == 0 || mChannels == 0)
        return 0;
    return filterPhases(frames, appendInput(input, frames));
}

template <typename Sample, typename Filter, bool OwnsBuffers>
unsigned TLMSRC<Sample, Filter, OwnsBuffers>::filterPhases(unsigned frames, bool allZero) noexcept
{
    const unsigned r = static_cast<unsigned>(mRatio);
    if (allZero)
        mZeroRun += frames;
    else
    {
        // Zero stuffing lowers the level by r; the gain is put back on the input.
        for (unsigned c = 0; c < mChannels; ++c)
            vTLM_vsMul(mSource[c].data() + mHeld, Filter(r), mSource[c].data() + mHeld, frames);
        mZeroRun = 0;
    }
    mHeld += frames;
    const unsigned out = (mHeld - mHistory) * r;
    if (out < 1)
        return 0;

    const unsigned steps = out / r;
    mPeaksTaken = false;
    if (allZero && mZeroRun >= mHeld)
    {
        for (unsigned c = 0; c < mChannels; ++c)
            vTLM_vClr(mOutFloat[c].data(), out);
        mZeroRun = std::min(mZeroRun, mSourceCapacity);
        if (mBankSpan > 0)
        {
            vTLM_vClr(mPeaks.data(), steps);
            mPeaksTaken = true;
        }
    }
    else if (bankReads())
    {
        if constexpr (std::is_same_v<Filter, float>)
        {
            const Filter* source[2] = {mSource[0].data(), mSource[1].data()};
            Filter* out[2] = {mOutFloat[0].data(), mOutFloat[1].data()};
            if (mPassBranch == 0 && mBankSpan > 1 && passesThrough(source[0], steps) &&
                passesThrough(source[1], steps))
            {
                vTLM_vFilterBank2(source[0] + 1, source[1] + 1, mLaterBank.data(), mBankSpan - 1, r - 1,
                                  out[0] + steps, out[1] + steps, mPeaks.data(), steps);
                for (unsigned c = 0; c < 2; ++c)
                {
                    vTLM_vsMul(source[c] + mPassTap, mPassGain, out[c], steps);
                    vTLM_vMaxMag(mPeaks.data(), out[c], mPeaks.data(), steps);
                }
            }
            else
                vTLM_vFilterBank2(source[0], source[1], mBank.data(), mBankSpan, r, out[0], out[1],
                                  mPeaks.data(), steps);
            mPeaksTaken = true;
        }
    }
    else
    {
        // Output j = q r + p is branch (r - p) mod r against the input from
        // q (p = 0) or q + 1 (p > 0): per phase an FIR over q, computed for a
        // channel pair at once into that phase's run of the output.
        for (unsigned c = 0; c < mChannels; c += 2)
        {
            const bool pair = c + 1 < mChannels;
            for (unsigned p = 0; p < r; ++p)
            {
                const unsigned o = (r - p) % r;
                const Filter* branch = mBranches.data() + mBranchOffset[o];
                const unsigned shift = p > 0 ? 1u : 0u;
                const Filter* first = mSource[c].data() + shift;
                const Filter* second = pair ? mSource[c + 1].data() + shift : nullptr;
                Filter* out[2] = {mOutFloat[c].data() + p * steps, pair ? mOutFloat[c + 1].data() + p * steps : nullptr};
                bool filtered[2] = {false, !pair};
                if (int(o) == mPassBranch)
                    for (unsigned k = 0; k < (pair ? 2u : 1u); ++k)
                    {
                        const Filter* source = k == 0 ? first : second;
                        if (passesThrough(source, steps))
                        {
                            vTLM_vsMul(source + mPassTap, mPassGain, out[k], steps);
                            filtered[k] = true;
                        }
                    }
                if (!filtered[0] && !filtered[1])
                    vTLM_vDownsample2(first, second, 1, branch, mBranchLength[o], out[0], out[1], steps);
                else if (!filtered[0] || !filtered[1])
                    vTLM_vDownsample(filtered[0] ? second : first, 1, branch, mBranchLength[o],
                                     filtered[0] ? out[1] : out[0], steps);
            }
        }
    }
    consume(steps);
    return out;
}

template <typename Sample, typename Filter, bool OwnsBuffers>
unsigned TLMSRC<Sample, Filter, OwnsBuffers>::resampleRational(Sample* const* output) noexcept
{
    const long long L = mUp;
    const long long M = mDown;
    const long long numerator = (long long)mHeld * L + (long long)mInPos * L - (long long)mTaps - (long long)mOutPos * M;
    if (numerator <= 0)
        return 0;
    const unsigned out = static_cast<unsigned>(std::min<long long>((numerator + M - 1) / M, mMaxOutFrames));
    const unsigned need = static_cast<unsigned>(((long long)(out + mOutPos) * M + L - 1) / L - mInPos);

    for (unsigned c = 0; c < mChannels; ++c)
    {
        const Filter* x = mSource[c].data();
        Filter* y = mOutFloat[c].data();
        for (unsigned i = 0; i < out; ++i)
        {
            const long long w = (long long)(mOutPos + i) * M;
            const long long d = (w + L - 1) / L;
            const unsigned p = static_cast<unsigned>(L * d - w);
            vTLM_dotProduct(x + (d - mInPos), mBranches.data() + mBranchOffset[p], y + i, mBranchLength[p]);
        }
        vTLM_vsMul(y, Filter(mUp), y, out);
    }
    writeOutput(output, out);
    mOutPos += out;
    consume(need);
    mInPos += need;
    if (mOutPos > mDestRate)
    {
        mInPos %= static_cast<unsigned>(mSourceRate);
        mOutPos %= static_cast<unsigned>(mDestRate);
    }
    return out;
}

template <typename Sample, typename Filter, bool OwnsBuffers>
unsigned TLMSRC<Sample, Filter, OwnsBuffers>::downsampleInteger(Sample* const* output) noexcept
{
    const unsigned r = static_cast<unsigned>(mRatio);
    if (mHeld <= mTaps)
        return 0;
    const unsigned out = std::min((mHeld - mTaps) / r, mMaxOutFrames);
    if (out < 1)
        return 0;
    const Filter* h = mCoefficients.data();
    unsigned c = 0;
    for (; c + 1 < mChannels; c += 2)
        vTLM_vDownsample2(mSource[c].data(), mSource[c + 1].data(), int(r), h, mTaps, mOutFloat[c].data(),
                          mOutFloat[c + 1].data(), out);
    if (c < mChannels)
        vTLM_vDownsample(mSource[c].data(), int(r), h, mTaps, mOutFloat[c].data(), out);
    writeOutput(output, out);
    consume(out * r);
    return out;
}

template <typename Sample, typename Filter, bool OwnsBuffers>
void TLMSRC<Sample, Filter, OwnsBuffers>::writeOutput(Sample* const* output, unsigned frames) noexcept
{
    for (unsigned c = 0; c < mChannels; ++c)
        vTLM_vCopy(mOutFloat[c].data(), output[c], frames);
}

template class TLMSRC<double, float, true>;
