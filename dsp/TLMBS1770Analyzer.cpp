/*
 * Measures loudness per block. load() copies the double input into the T work channels with
 * non-finite samples zeroed. The channels are then K-weighted, either by single-precision biquads
 * or, when mWide, by a double-precision two-section kernel. finish() recovers from overflow and
 * passes the weighted samples to measureWeighted(), which sums squares into hops. Each completed
 * hop stores a per-channel mean square in a mirrored ring, from which the momentary and short-term
 * windows are formed, converted to loudness and fed to the gate and the range. getResults()
 * reports enabled, valid values rounded to a tenth, and clear() returns everything to the state
 * after construction.
 */
#include "dsp/TLMBS1770Analyzer.h"

#include "dsp/TLMFiniteGuard.h"
#include "vector/vTLM_DataMovement.h"
#include "vector/vTLM_Statistics.h"
#include "vector/vTLM_biquad.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace TLMBS1770
{
namespace
{
// NaN marks a value not yet measured; getResults() skips it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/** Whether a constructor's type list enables type (directly or by AllTypes). */
bool enables(const std::vector<AnalysisTypes>& types, AnalysisTypes type)
{
    return std::any_of(types.begin(), types.end(), [type](AnalysisTypes t) { return t == type || t == AllTypes; });
}

// std::round takes halves away from zero. At 48 kHz this gives lengths of 144000, 19200 and 4800
// samples, so 4 momentary hops and 30 short-term hops.
int32_t roundHalfAway(double x) { return static_cast<int32_t>(std::round(x)); }

/** Filters channels [0, count) of x in place through weighting, two at a time
    side by side (the channels are independent). */
template <typename S>
void weighChannels(TLMBiquadM<S>& weighting, S* const* x, unsigned count, unsigned n) noexcept
{
    // With 5 channels the pairs are (0,1) and (2,3), and channel 4 is filtered alone.
    unsigned c = 0;
    for (; c + 1 < count; c += 2)
        weighting.processChannels(c, x[c], c + 1, x[c + 1], n);
    if (c < count)
        weighting.processChannel(c, x[c], n);
}
} // namespace

float roundToTenth(float v) noexcept
{
    // Example: -23.04f gives q near -230.4, adding -0.49999997 gives about -230.9, which truncates
    // to -230, so the result is -23.0.
    const float q = v / 0.1f;
    return std::trunc(q + std::copysign(0.49999997f, q)) * 0.1f;
}

template <typename T>
std::array<double, 10> Analyzer<T>::kWeighting(double fs) noexcept
{
    // k[0..4] and k[5..9] each hold one section as three numerator and two denominator terms, all
    // divided by that section's a0. Every angle is computed from fs, so the coefficients depend on
    // the sample rate.
    std::array<double, 10> k{};
    {
        // High shelf, +4 dB (A = 10^(4/40)), Q = 1/sqrt(2), 1500.7847 Hz.
        const double w = 9429.708229593432 / fs;
        const double s = std::sin(w), c = std::cos(w);
        const double A = 1.2589254117941673, Ap1 = 2.2589254117941673, Am1 = 0.2589254117941673;
        const double twoA = 2.5178508235883346, sa = 1.5867737153067336 * s;
        const double a0 = Ap1 - Am1 * c + sa;
        k[0] = A * (Ap1 + Am1 * c + sa) / a0;
        k[1] = -twoA * (Am1 + Ap1 * c) / a0;
        k[2] = A * (Ap1 + Am1 * c - sa) / a0;
        k[3] = 2.0 * (Am1 - Ap1 * c) / a0;
        k[4] = (Ap1 - Am1 * c - sa) / a0;
    }
    {
        // High-pass at 38.1352 Hz, Q = 0.500336485098841, numerator gain G.
        const double w = 239.6107310591773 / fs;
        const double s = std::sin(w), c = std::cos(w);
        const double alpha = s / 1.000672970197682, G = 1.003713542945104;
        const double a0 = 1.0 + alpha;
        k[5] = G * (1.0 + c) / 2.0 / a0;
        k[6] = -G * (1.0 + c) / a0;
        k[7] = k[5];
        k[8] = -2.0 * c / a0;
        k[9] = (1.0 - alpha) / a0;
    }
    return k;
}

template <typename T>
Analyzer<T>::Analyzer(unsigned numChannels, unsigned maxBlockSize, double sampleRate,
                      const std::vector<AnalysisTypes>& types)
    : mNumChannels(numChannels),
      mMaxBlockSize(maxBlockSize),
      mShortTermLength(roundHalfAway(3.0 * sampleRate)),
      mMomentaryLength(roundHalfAway(0.4 * sampleRate)),
      mHopLength(std::max(1, roundHalfAway(0.1 * sampleRate))),
      mMomentaryHops((mMomentaryLength + mHopLength - 1) / mHopLength),
      mShortTermHops((mShortTermLength + mHopLength - 1) / mHopLength),
      mWide(weightsInDouble(sampleRate)),
      mRows(kWeighting(sampleRate)),
      mWork(numChannels, std::max(1u, maxBlockSize)),
      mKWeighting(mWide ? 0u : numChannels, 2, std::max(1u, maxBlockSize), sampleRate, false),
      mWideWork(mWide ? numChannels : 0u, std::max(1u, maxBlockSize)),
      mWideMemory(mWide ? 8u * numChannels : 0u),
      mGate(enables(types, Integrated) || enables(types, IntegratedRelative)),
      mRange(enables(types, LoudnessRange) ? 4096u : 0u)
{
    // AllTypes enables everything and ends the scan; values outside 0..AllTypes-1 are ignored.
    for (AnalysisTypes type : types)
    {
        if (type == AllTypes)
        {
            mTypeEnabled.fill(true);
            break;
        }
        if (type >= 0 && type < AllTypes)
            mTypeEnabled[type] = true;
    }
    // mTypes lists each enabled type once, in ascending order, whatever the order of the
    // constructor's list.
    for (int32_t t = 0; t < AllTypes; ++t)
        if (mTypeEnabled[t])
            mTypes.push_back(static_cast<AnalysisTypes>(t));
    mMomentaryPathOn = mTypeEnabled[IntegratedRelative] || mTypeEnabled[Integrated] || mTypeEnabled[Momentary] ||
                       mTypeEnabled[MaxMomentary];
    mShortTermPathOn = mTypeEnabled[ShortTerm] || mTypeEnabled[MaxShortTerm] || mTypeEnabled[LoudnessRange];

    // Written once (the single-precision filter has no channels when mWide);
    // the first block installs them with cleared filter memory.
    const std::array<double, 10>& k = mRows;
    for (unsigned c = 0; c < numChannels; ++c)
    {
        mKWeighting.setStage(c, 0, k[0], k[1], k[2], k[3], k[4]);
        mKWeighting.setStage(c, 1, k[5], k[6], k[7], k[8], k[9]);
    }

    // The ring holds the longest window needed, in hops, e.g. max(4, 30) = 30 at 48 kHz with both
    // paths on.
    mHopRing = std::max(mMomentaryPathOn ? mMomentaryHops : 1, mShortTermPathOn ? mShortTermHops : 1);
    for (unsigned c = 0; c < numChannels; ++c)
    {
        // Twice the ring length, so windowPower() can read a wrapped window as one contiguous run.
        mHops.emplace_back(2u * static_cast<unsigned>(mHopRing));
        // Channels 0 to 2 weigh 1.0 and every later channel weighs 1.41.
        mChannelWeight.push_back(c < 3 ? 1.0 : 1.41);
    }
    mHopSum.resize(numChannels);
    clear();
}

template <typename T>
void Analyzer<T>::clear() noexcept
{
    mKWeighting.clearDelays();
    std::fill(mWideMemory.data(), mWideMemory.data() + mWideMemory.size(), 0.0);
    for (auto& hops : mHops)
        std::fill(hops.data(), hops.data() + hops.size(), 0.0);
    std::fill(mHopSum.begin(), mHopSum.end(), 0.0);
    mHopFill = 0;
    mHopWrite = 0;
    mHopsHeld = 0;
    // Every result returns to NaN, so maxima restart from the next measurement.
    mRaw.fill(kNaN);
    mGate.clear();
    mRange.clear();
}

template <typename T>
bool Analyzer<T>::takes(unsigned n) const noexcept
{
    // Empty blocks, blocks larger than the work buffers, and analyzers with no path enabled are
    // ignored.
    return n != 0 && n <= mMaxBlockSize && (mMomentaryPathOn || mShortTermPathOn);
}

template <typename T>
void Analyzer<T>::load(const TLMAudioBuffer<double>* input, unsigned n) noexcept
{
    // Channels pair as in fill(); a sample that is not finite as a float is
    // silence, found in the narrowing pass. A channel the input lacks keeps
    // its samples, guarded as they are.
    const unsigned filled = input->mNumChannels == 1 ? mNumChannels : std::min(input->mNumChannels, mNumChannels);
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        T* x = mWork.mChannels[c];
        // A channel with no matching input keeps its previous samples, made finite in place.
        if (c >= filled)
            tlmGuardFloatBlock(x, n);
        else if (!vTLM_vCopyFinite(input->mChannels[input->mNumChannels == 1 ? 0 : c], x, n))
            tlmZeroNonFinite(x, n);
    }
}

template <typename T>
void Analyzer<T>::finish(unsigned n) noexcept
{
    // A huge finite input can still overflow inside a single-precision
    // filter: restart the filters from silence rather than carry infinities
    // onwards. (In double precision the filter's gain cannot take a sample
    // that is finite as a float anywhere near an overflow.)
    for (unsigned c = 0; c < mNumChannels && !mWide; ++c)
    {
        T* x = mWork.mChannels[c];
        // Only the last sample is tested: a non-finite value that reaches the filter's feedback
        // stays non-finite up to the block's end.
        if (!std::isfinite(x[n - 1]))
        {
            mKWeighting.mChannels[c]->clearDelays();
            tlmZeroNonFinite(x, n);
        }
    }
    measureWeighted(n);
}

template <typename T>
void Analyzer<T>::weighWide(unsigned n) noexcept
{
    // Four channels at a time side by side (each channel's values do not
    // depend on the others beside it).
    for (unsigned c = 0; c < mNumChannels; c += 4)
    {
        // For example, 6 channels are filtered as a group of 4 and then a group of 2.
        const unsigned count = std::min(4u, mNumChannels - c);
        // Unused slots stay null when a group has fewer than four channels.
        double* memory[4] = {};
        for (unsigned k = 0; k < count; ++k)
            memory[k] = wideMemory(c + k);
        vTLM_biquad::processTwoSections(mWork.mChannels.data() + c, mWideWork.mChannels.data() + c, memory, count,
                                        mRows.data(), n);
    }
}

template <typename T>
void Analyzer<T>::process(const TLMAudioBuffer<double>* input, unsigned n) noexcept
{
    if (!takes(n))
        return;
    load(input, n);
    if (mWide)
        weighWide(n);
    else
        weighChannels(mKWeighting, mWork.mChannels.data(), mNumChannels, n);
    finish(n);
}

template <typename T>
void Analyzer<T>::processTwo(Analyzer& a, const TLMAudioBuffer<double>* aInput, Analyzer& b,
                             const TLMAudioBuffer<double>* bInput, unsigned n) noexcept
{
    // The joint path needs two distinct stereo analyzers that both accept n, use the same
    // precision, and share identical coefficients; otherwise each processes its own input.
    if (&a == &b || a.mNumChannels != 2 || b.mNumChannels != 2 || !a.takes(n) || !b.takes(n) || a.mWide != b.mWide ||
        a.mRows != b.mRows)
    {
        a.process(aInput, n);
        b.process(bInput, n);
        return;
    }
    a.load(aInput, n);
    b.load(bInput, n);
    // The four channels of both analyzers are weighted in one four-channel call, each with its own
    // filter memory.
    T* const samples[4] = {a.mWork.mChannels[0], a.mWork.mChannels[1], b.mWork.mChannels[0], b.mWork.mChannels[1]};
    if (a.mWide)
    {
        double* const weighted[4] = {a.mWideWork.mChannels[0], a.mWideWork.mChannels[1], b.mWideWork.mChannels[0],
                                     b.mWideWork.mChannels[1]};
        double* const memory[4] = {a.wideMemory(0), a.wideMemory(1), b.wideMemory(0), b.wideMemory(1)};
        vTLM_biquad::processTwoSections(samples, weighted, memory, 4, a.mRows.data(), n);
    }
    else
    {
        TLMBiquad<T>* const filters[4] = {a.mKWeighting.mChannels[0].get(), a.mKWeighting.mChannels[1].get(),
                                          b.mKWeighting.mChannels[0].get(), b.mKWeighting.mChannels[1].get()};
        TLMBiquad<T>::processQuad(filters, samples, n);
    }
    a.finish(n);
    b.finish(n);
}

template <typename T>
void Analyzer<T>::processLike(const Analyzer& twin, unsigned n) noexcept
{
    // The same acceptance test as takes(), plus a matching channel count, since the twin's
    // channels are copied one by one.
    if (n == 0 || n > mMaxBlockSize || (!mMomentaryPathOn && !mShortTermPathOn) || twin.mNumChannels != mNumChannels)
        return;
    // The twin's already weighted samples are reused instead of filtering again, and its filter
    // memory is copied so that the next block continues from the same state.
    for (unsigned c = 0; c < mNumChannels; ++c)
        if (mWide)
            std::memcpy(mWideWork.mChannels[c], twin.mWideWork.mChannels[c], sizeof(double) * n);
        else
            std::memcpy(mWork.mChannels[c], twin.mWork.mChannels[c], sizeof(T) * n);
    mKWeighting.followMemoryOf(twin.mKWeighting);
    if (mWide)
        std::memcpy(mWideMemory.data(), twin.mWideMemory.data(), sizeof(double) * mWideMemory.size());
    measureWeighted(n);
}

template <typename T>
void Analyzer<T>::measureWeighted(unsigned n) noexcept
{
    unsigned offset = 0;
    while (offset < n)
    {
        // Blocks are split at hop boundaries. Example: hop 4800, mHopFill 4000, n 1024 gives one
        // chunk of 800 that completes a hop and a second chunk of 224 that starts the next one.
        const unsigned length = std::min(n - offset, static_cast<unsigned>(mHopLength) - mHopFill);
        accumulate(offset, length);
        offset += length;
        mHopFill += length;
        if (mHopFill == static_cast<unsigned>(mHopLength))
            completeHop();
    }
}

template <typename T>
void Analyzer<T>::accumulate(unsigned offset, unsigned length) noexcept
{
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        if (mWide)
        {
            mHopSum[c] += tlmGuardedSumSq(mWideWork.mChannels[c] + offset, length);
            continue;
        }
        const T* x = mWork.mChannels[c] + offset;
        T sum = 0;
        vTLM_sumSq(x, &sum, length);
        // Squares of samples above about 1.8e19 overflow single precision;
        // such a chunk is summed again in double, where they cannot.
        mHopSum[c] += std::isfinite(sum) ? static_cast<double>(sum) : tlmFiniteSumSq(x, length);
    }
}

template <typename T>
void Analyzer<T>::completeHop() noexcept
{
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        // The mean square is stored twice, at i and i + mHopRing, to keep the mirror consistent.
        const double meanSquare = mHopSum[c] / mHopLength;
        double* hops = mHops[c].data();
        hops[mHopWrite] = meanSquare;
        hops[mHopWrite + mHopRing] = meanSquare;
        mHopSum[c] = 0.0;
    }
    // The write index wraps at mHopRing, and mHopsHeld stops growing once the ring is full.
    mHopWrite = (mHopWrite + 1 == mHopRing) ? 0 : mHopWrite + 1;
    mHopsHeld = std::min(mHopsHeld + 1, mHopRing);
    mHopFill = 0;

    // A window is measured only once it is full. At 48 kHz the first momentary value arrives after
    // 4 hops and the first short-term value after 30.
    if (mMomentaryPathOn && mHopsHeld >= mMomentaryHops)
        momentaryStep(windowPower(mMomentaryHops));
    if (mShortTermPathOn && mHopsHeld >= mShortTermHops)
        shortTermStep(windowPower(mShortTermHops));
}

template <typename T>
double Analyzer<T>::windowPower(int32_t hops) const noexcept
{
    // The newest hops end just before mHopWrite + mHopRing in the mirror.
    double z = 0.0;
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        // Example: ring 30, mHopWrite 2, 4 hops: the read starts at index 28 and covers 28 to 31,
        // which mirror hops 28, 29, 0 and 1.
        const double* newest = mHops[c].data() + mHopWrite + mHopRing - hops;
        double sum = 0.0;
        for (int32_t i = 0; i < hops; ++i)
            sum += newest[i];
        // z is the channel-weighted sum of the per-channel mean squares over the window.
        z += mChannelWeight[c] * (sum / hops);
    }
    return z;
}

template <typename T>
double Analyzer<T>::record(AnalysisTypes type, AnalysisTypes maxType, double z) noexcept
{
    // The result is -0.691 + 10 log10(z), and z = 0 gives negative infinity. The maximum test
    // below is false while the stored maximum is NaN, so the first value replaces it.
    const double loudness = std::fma(std::log10(z), 10.0, -0.691);
    mRaw[type] = loudness;
    if (mTypeEnabled[maxType] && !(mRaw[maxType] >= loudness))
        mRaw[maxType] = loudness;
    return loudness;
}

template <typename T>
void Analyzer<T>::momentaryStep(double z) noexcept
{
    record(Momentary, MaxMomentary, z);
    // The integrated values change only when the gate's add() returns true.
    // mRaw[IntegratedRelative] is kept 23 above mRaw[Integrated].
    if ((mTypeEnabled[Integrated] || mTypeEnabled[IntegratedRelative]) && mGate.add(z))
    {
        mRaw[Integrated] = mGate.integrated();
        mRaw[IntegratedRelative] = mRaw[Integrated] + 23.0;
    }
}

template <typename T>
void Analyzer<T>::shortTermStep(double z) noexcept
{
    const double s = record(ShortTerm, MaxShortTerm, z);
    if (mTypeEnabled[LoudnessRange])
    {
        // The short-term value is rounded to float precision before it enters the range.
        mRange.add(static_cast<double>(static_cast<float>(s)));
        mRaw[LoudnessRange] = mRange.range();
    }
}

template <typename T>
double Analyzer<T>::rawValue(AnalysisTypes type) const noexcept
{
    return isEnabled(type) ? mRaw[type] : kNaN;
}

template <typename T>
Results Analyzer<T>::getResults() const noexcept
{
    Results results{};
    for (AnalysisTypes type : mTypes)
    {
        // IntegratedRelative is reported from the integrated raw value: -23.04 rounds to -23.0,
        // and adding 23 reports 0.0.
        const double raw = mRaw[type == IntegratedRelative ? Integrated : type];
        const bool integrated = type == Integrated || type == IntegratedRelative;
        // NaN values are skipped, and integrated values must lie above -70. A skipped type keeps
        // its value-initialized entry in results.
        const bool valid = !std::isnan(raw) && (!integrated || raw > -70.0);
        if (!valid)
            continue;
        float value = roundToTenth(static_cast<float>(raw));
        if (type == IntegratedRelative)
            value += 23.0f;
        results[type] = {value, true};
    }
    return results;
}

// Only the single-precision analyzer is instantiated.
template class Analyzer<float>;
} // namespace TLMBS1770
