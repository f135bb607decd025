#include "dsp/TLMBS1770IntegratedGate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Block loudness from -70 LUFS (the absolute gate) to +30 LUFS in 0.01 LU
// steps, then on to +830 LUFS in 0.1 LU steps: every finite power that
// samples within single-precision range can give after the trims has a bin
// of its own, so a block far above full scale is gated as finely as its
// neighbours need (the top bin only collects what lies beyond).
constexpr double kFloorLufs = -70.0;
constexpr double kBinsPerLu = 100.0;
constexpr int kFineBins = 10000;
constexpr double kCoarseFloorLufs = 30.0;
constexpr double kCoarseBinsPerLu = 10.0;
constexpr int kBins = kFineBins + 8000;
constexpr int kWords = (kBins + 63) / 64;
} // namespace

namespace TLMBS1770
{
IntegratedGate::IntegratedGate(bool enabled)
    : mBinCount(enabled ? kBins : 0, 0u), mBinPower(enabled ? kBins : 0, 0.0), mOccupied(enabled ? kWords : 0, 0u),
      mIntegrated(std::numeric_limits<double>::quiet_NaN())
{
}

namespace
{
double blockLoudness(double z) { return std::fma(std::log10(z), 10.0, -0.691); }
} // namespace

int IntegratedGate::binOf(double z) const noexcept
{
    const double lufs = blockLoudness(z);
    const double bin = lufs < kCoarseFloorLufs
                           ? std::floor((lufs - kFloorLufs) * kBinsPerLu)
                           : kFineBins + std::floor((lufs - kCoarseFloorLufs) * kCoarseBinsPerLu);
    return static_cast<int>(std::clamp(bin, 0.0, double(kBins - 1)));
}

bool IntegratedGate::add(double z) noexcept
{
    if (!std::isfinite(z) || !(blockLoudness(z) > kFloorLufs))
        return false;
    const int bin = binOf(z);
    ++mBinCount[bin];
    mBinPower[bin] += z;
    mOccupied[bin >> 6] |= uint64_t(1) << (bin & 63);
    ++mCount;
    mPowerSum += z;
    if (mHighestBin < mLowestBin)
        mLowestBin = mHighestBin = bin;
    mLowestBin = std::min(mLowestBin, bin);
    mHighestBin = std::max(mHighestBin, bin);
    update();
    return true;
}

double IntegratedGate::relativeGatePower() const noexcept
{
    return mCount == 0 ? std::numeric_limits<double>::quiet_NaN() : 0.1 * (mPowerSum / double(mCount));
}

void IntegratedGate::update() noexcept
{
    const double gate = relativeGatePower();
    const int gateBin = std::max(binOf(gate), mLowestBin);
    // The occupied bins from the gate's up, in rising order as a plain walk
    // over every bin would add them, so the sum keeps its rounding.
    double power = 0.0;
    uint64_t blocks = 0;
    for (int word = gateBin >> 6; word <= mHighestBin >> 6; ++word)
    {
        uint64_t occupied = mOccupied[word];
        if (word == gateBin >> 6)
            occupied &= ~uint64_t(0) << (gateBin & 63);
        for (; occupied != 0; occupied &= occupied - 1)
        {
            const int b = (word << 6) + __builtin_ctzll(occupied);
            if (b == gateBin && !(mBinPower[b] / mBinCount[b] > gate))
                continue;
            power += mBinPower[b];
            blocks += mBinCount[b];
        }
    }
    mIntegrated = blocks == 0 ? std::numeric_limits<double>::quiet_NaN()
                              : std::fma(std::log10(power / double(blocks)), 10.0, -0.691);
}

void IntegratedGate::clear() noexcept
{
    if (mHighestBin >= mLowestBin)
    {
        std::fill(mBinCount.begin() + mLowestBin, mBinCount.begin() + mHighestBin + 1, 0u);
        std::fill(mBinPower.begin() + mLowestBin, mBinPower.begin() + mHighestBin + 1, 0.0);
        std::fill(mOccupied.begin() + (mLowestBin >> 6), mOccupied.begin() + (mHighestBin >> 6) + 1, uint64_t(0));
    }
    mCount = 0;
    mPowerSum = 0.0;
    mLowestBin = 0;
    mHighestBin = -1;
    mIntegrated = std::numeric_limits<double>::quiet_NaN();
}
} // namespace TLMBS1770
