/*
 * Measures RMS or peak level over several windows from one store of block values. The constructor
 * derives the block length and each window's block count, and sizes the store for the last window
 * in the list. process cuts the frames into spans that never cross a block end, and storeSpan
 * folds each span into the block in progress and writes each completed block to the store. Each
 * subclass's getResults recomputes its window values only after the store changed.
 */
#include "dsp/TLM0029ShortMomCalc.h"

#include "dsp/TLM0029Units.h"
#include "dsp/TLMFiniteGuard.h"
#include "vector/vTLM_Statistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace
{
int roundHalfAway(double x) { return static_cast<int>(std::round(x)); }

/** Greatest common divisor of the windows and 25 ms; the list must not be empty. */
int baseMilliseconds(const std::vector<int>& windowsMs)
{
    if (windowsMs.empty())
        throw std::out_of_range("TLM0029ShortMomCalc: no window");
    int base = 25;
    for (int w : windowsMs)
        base = std::gcd(base, w);
    return base;
}

/** Blocks of blockLength samples in each window. */
std::vector<int> blockCounts(const std::vector<int>& windowsMs, double rate, int blockLength)
{
    std::vector<int> counts;
    for (int w : windowsMs)
        counts.push_back(roundHalfAway(roundHalfAway(w / 1000.0 * rate) / double(blockLength)));
    return counts;
}
} // namespace

TLM0029ShortMomCalc::TLM0029ShortMomCalc(const std::vector<int>& windowsMs, int, double rate)
    : mResults(windowsMs.size(), 0.0f),
      mBaseMs(baseMilliseconds(windowsMs)),
      mBlockLength(roundHalfAway(mBaseMs / 1000.0 * rate)),
      mBlocksPerWindow(blockCounts(windowsMs, rate, mBlockLength)),
      mStore(static_cast<unsigned>(std::max(1, mBlocksPerWindow.back())))
{
}

void TLM0029ShortMomCalc::process(const TLMAudioBuffer<double>& buffer, unsigned frames) noexcept
{
    processSpans(frames, [&](unsigned offset, unsigned length) {
        return calculateValueToStore(buffer, offset, length);
    });
}

void TLM0029ShortMomCalc::storeSpan(double value, unsigned length) noexcept
{
    int total = static_cast<int>(length);
    // processSpans never passes more than the room left in the block, so total reaches blockLength
    // exactly; with 1200-sample blocks and 512-frame calls, spans of 512, 512 and 176 complete one
    // block.
    if (mPartialCount > 0)
    {
        appendValueToRemainder(value);
        total += mPartialCount;
    }
    if (total < mBlockLength)
    {
        mPartial = value;
        mPartialCount = total;
        return;
    }
    mStore.write(value);
    mStoreChanged = true;
    mPartialCount = 0;
}

void TLM0029ShortMomCalc::reset() noexcept
{
    mStore.clear();
    mStoreChanged = true;
}

const std::vector<float>& TLM0029RMSShortMomCalc::getResults()
{
    if (!takeStoreChange())
        return mResults;
    for (size_t w = 0; w < mResults.size(); ++w)
    {
        const unsigned a = static_cast<unsigned>(blocksPerWindow()[w]);
        const double* values = newestValues(a);
        double sum = 0.0;
        for (unsigned i = 0; i < a; ++i)
            sum += values[i];
        // The stored values are per-channel means of sums of squares, so dividing by blockLength *
        // a gives the mean square per sample; a full-scale sine's 0.5 becomes sqrt(0.5) * sqrt(2)
        // = 1.0.
        mResults[w] = TLM0029Units::finiteF(std::sqrt(sum / (double(blockLength()) * a)) * 1.414213562373095);
    }
    return mResults;
}

// Sums of squares over adjacent spans add up.
void TLM0029RMSShortMomCalc::appendValueToRemainder(double& value) const noexcept { value = mPartial + value; }

double TLM0029RMSShortMomCalc::calculateValueToStore(const TLMAudioBuffer<double>& buffer, unsigned offset,
                                                     unsigned length) const noexcept
{
    // Without channels the block value is 0 instead of a division by zero.
    if (buffer.mNumChannels == 0)
        return 0.0;
    double sum = 0.0;
    for (unsigned c = 0; c < buffer.mNumChannels; ++c)
        sum += tlmGuardedSumSq(buffer.mChannels[c] + offset, length);
    return sum / buffer.mNumChannels;
}

const std::vector<float>& TLM0029PeakShortMomCalc::getResults()
{
    if (!takeStoreChange())
        return mResults;
    for (size_t w = 0; w < mResults.size(); ++w)
    {
        const unsigned a = static_cast<unsigned>(blocksPerWindow()[w]);
        const double* values = newestValues(a);
        // The values are magnitudes: their largest magnitude is their
        // maximum (0 for none).
        double largest = 0.0;
        vTLM_maxMag(values, &largest, a);
        // ln times 20 / ln 10 is 20 log10: 0.5 reads about -6.02 dBFS, and 0 gives -inf.
        mResults[w] = static_cast<float>(std::log(largest) * 8.685889638065037);
    }
    return mResults;
}

void TLM0029PeakShortMomCalc::appendValueToRemainder(double& value) const noexcept
{
    value = std::max(mPartial, value);
}

double TLM0029PeakShortMomCalc::calculateValueToStore(const TLMAudioBuffer<double>& buffer, unsigned offset,
                                                      unsigned length) const noexcept
{
    double largest = 0.0;
    for (unsigned c = 0; c < buffer.mNumChannels; ++c)
        largest = std::max(largest, tlmGuardedMaxMagnitude(buffer.mChannels[c] + offset, length));
    return largest;
}
