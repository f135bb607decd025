#include "dsp/TLM0029ShortMomCalc.h"

#include "dsp/TLMFiniteGuard.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace
{
int roundHalfAway(double x) { return static_cast<int>(std::round(x)); }
} // namespace

TLM0029ShortMomCalc::TLM0029ShortMomCalc(const std::vector<int>& windowsMs, int, double rate)
{
    if (windowsMs.empty())
        throw std::out_of_range("TLM0029ShortMomCalc: no window");
    int base = windowsMs.front();
    for (int w : windowsMs)
        base = std::gcd(base, w);
    mBaseMs = std::gcd(base, 25);
    mBlockLength = roundHalfAway(mBaseMs / 1000.0 * rate);
    for (int w : windowsMs)
        mBlocksPerWindow.push_back(roundHalfAway(roundHalfAway(w / 1000.0 * rate) / double(mBlockLength)));
    mCapacity = static_cast<unsigned>(mBlocksPerWindow.back());
    mStore = TLMArray<double>(2 * mCapacity);
    mResults.assign(windowsMs.size(), 0.0f);
}

void TLM0029ShortMomCalc::process(const double* const* channels, unsigned numChannels, unsigned frames) noexcept
{
    unsigned position = 0;
    while (position < frames)
    {
        const unsigned room = static_cast<unsigned>(mBlockLength - mPartialCount);
        const unsigned length = std::min(frames - position, room);
        processSpan(channels, numChannels, position, length);
        position += length;
    }
}

void TLM0029ShortMomCalc::processSpan(const double* const* channels, unsigned numChannels, unsigned offset,
                                      unsigned length) noexcept
{
    double value = calculateValueToStore(channels, numChannels, offset, length);
    int total = static_cast<int>(length);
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
    double* store = mStore.data();
    store[mWritePos] = value;
    store[mWritePos + mCapacity] = value;
    mWritePos = (mWritePos + 1 == mCapacity) ? 0 : mWritePos + 1;
    mPartialCount = 0;
}

void TLM0029ShortMomCalc::reset() noexcept
{
    std::fill(mStore.data(), mStore.data() + mStore.size(), 0.0);
    mWritePos = 0;
}

const double* TLM0029ShortMomCalc::newestValues(unsigned count) const noexcept
{
    // The newest mCapacity values start at mWritePos; the newest count of them
    // end at mWritePos + mCapacity.
    return mStore.data() + mWritePos + mCapacity - count;
}

const std::vector<float>& TLM0029RMSShortMomCalc::getResults()
{
    for (size_t w = 0; w < mResults.size(); ++w)
    {
        const unsigned a = static_cast<unsigned>(blocksPerWindow()[w]);
        const double* values = newestValues(a);
        double sum = 0.0;
        for (unsigned i = 0; i < a; ++i)
            sum += values[i];
        mResults[w] = static_cast<float>(std::sqrt(sum / (double(blockLength()) * a)) * 1.414213562373095);
    }
    return mResults;
}

void TLM0029RMSShortMomCalc::appendValueToRemainder(double& value) const noexcept { value = mPartial + value; }

double TLM0029RMSShortMomCalc::calculateValueToStore(const double* const* channels, unsigned numChannels,
                                                     unsigned offset, unsigned length) const noexcept
{
    if (numChannels == 0)
        return 0.0;
    double sum = 0.0;
    for (unsigned c = 0; c < numChannels; ++c)
        sum += tlmGuardedSumSq(channels[c] + offset, length);
    return sum / numChannels;
}

const std::vector<float>& TLM0029PeakShortMomCalc::getResults()
{
    for (size_t w = 0; w < mResults.size(); ++w)
    {
        const unsigned a = static_cast<unsigned>(blocksPerWindow()[w]);
        const double* values = newestValues(a);
        const double largest = a == 0 ? 0.0 : *std::max_element(values, values + a);
        mResults[w] = static_cast<float>(std::log(largest) * 8.685889638065037);
    }
    return mResults;
}

void TLM0029PeakShortMomCalc::appendValueToRemainder(double& value) const noexcept
{
    value = std::max(mPartial, value);
}

double TLM0029PeakShortMomCalc::calculateValueToStore(const double* const* channels, unsigned numChannels,
                                                      unsigned offset, unsigned length) const noexcept
{
    double largest = 0.0;
    for (unsigned c = 0; c < numChannels; ++c)
        largest = std::max(largest, tlmGuardedMaxMagnitude(channels[c] + offset, length));
    return largest;
}
