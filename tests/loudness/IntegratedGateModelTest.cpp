#include "dsp/TLMBS1770IntegratedGate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
/** The histogram gate as first written, summing above the gate by a walk
    over every bin. Kept here as the reference the gate must match bit for
    bit. */
class ScanningGateModel
{
public:
    ScanningGateModel() : mBinCount(kBins, 0u), mBinPower(kBins, 0.0) {}

    bool add(double z)
    {
        if (!std::isfinite(z) || !(loudness(z) > kFloorLufs))
            return false;
        const int bin = binOf(z);
        ++mBinCount[bin];
        mBinPower[bin] += z;
        ++mCount;
        mPowerSum += z;
        mLowestBin = std::min(mLowestBin, bin);
        mHighestBin = std::max(mHighestBin, bin);

        const double gate = relativeGatePower();
        const int gateBin = std::max(binOf(gate), mLowestBin);
        double power = 0.0;
        uint64_t blocks = 0;
        for (int b = gateBin; b <= mHighestBin; ++b)
        {
            if (mBinCount[b] == 0)
                continue;
            if (b == gateBin && !(mBinPower[b] / mBinCount[b] > gate))
                continue;
            power += mBinPower[b];
            blocks += mBinCount[b];
        }
        mIntegrated = blocks == 0 ? std::numeric_limits<double>::quiet_NaN()
                                  : std::fma(std::log10(power / double(blocks)), 10.0, -0.691);
        return true;
    }

    void clear() { *this = ScanningGateModel(); }

    double integrated() const { return mIntegrated; }
    double relativeGatePower() const
    {
        return mCount == 0 ? std::numeric_limits<double>::quiet_NaN() : 0.1 * (mPowerSum / double(mCount));
    }
    uint64_t count() const { return mCount; }

private:
    static constexpr double kFloorLufs = -70.0;
    static constexpr int kFineBins = 10000;
    static constexpr int kBins = kFineBins + 8000;

    static double loudness(double z) { return std::fma(std::log10(z), 10.0, -0.691); }

    static int binOf(double z)
    {
        const double lufs = loudness(z);
        const double bin = lufs < 30.0 ? std::floor((lufs - kFloorLufs) * 100.0)
                                       : kFineBins + std::floor((lufs - 30.0) * 10.0);
        return static_cast<int>(std::clamp(bin, 0.0, double(kBins - 1)));
    }

    std::vector<uint32_t> mBinCount;
    std::vector<double> mBinPower;
    uint64_t mCount = 0;
    double mPowerSum = 0.0;
    int mLowestBin = kBins;
    int mHighestBin = -1;
    double mIntegrated = std::numeric_limits<double>::quiet_NaN();
};

uint64_t gateBitsOf(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}
} // namespace

TEST(IntegratedGateModel, MatchesTheScanningGateBitForBit)
{
    // Block powers whose loudness wanders over 60 LU in steps coarse enough
    // to pile blocks into shared bins, with blocks at and next to the
    // absolute gate, zero, negative and non-finite powers, powers far above
    // full scale and a clear now and then: after every block the integrated
    // value and the relative gate keep the scanning gate's bits.
    std::mt19937_64 rng(400);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> jitter(0.0, 4.0);
    const double floorPower = std::pow(10.0, (-70.0 + 0.691) / 10.0);
    const double odd[] = {floorPower,
                          std::nextafter(floorPower, 1.0),
                          0.0,
                          -1.0,
                          std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
    TLMBS1770::IntegratedGate gate;
    ScanningGateModel model;
    double drift = -23.0;
    for (int i = 0; i < 12000; ++i)
    {
        if (i % 3500 == 3499)
        {
            gate.clear();
            model.clear();
        }
        if (i % 300 == 0)
            drift = -60.0 + 60.0 * unit(rng);
        const double step = i < 6000 ? 0.05 : 0.0001;
        const double lufs = step * std::round((drift + jitter(rng)) / step);
        double z = unit(rng) < 0.05 ? odd[rng() % std::size(odd)] : std::pow(10.0, (lufs + 0.691) / 10.0);
        if (i > 10500 && unit(rng) < 0.01) // such blocks own the gate until the next clear
            z = unit(rng) < 0.5 ? 1.0e30 : 1.0e300;
        ASSERT_EQ(gate.add(z), model.add(z)) << "block " << i << " = " << z;
        ASSERT_EQ(gateBitsOf(gate.integrated()), gateBitsOf(model.integrated()))
            << "block " << i << " = " << z << ": integrated " << gate.integrated() << ", model " << model.integrated();
        ASSERT_EQ(gateBitsOf(gate.relativeGatePower()), gateBitsOf(model.relativeGatePower())) << "block " << i;
        ASSERT_EQ(gate.count(), model.count()) << "block " << i;
    }
}
