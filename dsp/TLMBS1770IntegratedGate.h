#pragma once
// Gated integrated loudness over a whole measurement of any length in bounded
// memory. Every 400 ms block power above the absolute gate (-70 LUFS) is
// counted in a histogram of 0.01 LU bins (0.1 LU above +30 LUFS, which only
// samples far beyond full scale reach) that keeps, per bin, the number of
// blocks and the sum of their powers. The relative gate is 10 dB below the
// mean power of all counted blocks; the integrated loudness is the mean power
// of the blocks above it. Bins wholly above the gate count whole, the bin that
// holds the gate counts when its mean power lies above it, so only blocks
// within one bin of the gate can be misplaced. Powers are summed in double, so
// a day of blocks (864000) keeps every block's weight. A bit per bin marks the
// bins that count blocks, so the sum above the gate visits only those.
//
// Threads: audio thread only. Construction allocates; add, clear and the
// queries never allocate, lock or throw.

#include <cstdint>
#include <vector>

namespace TLMBS1770
{
class IntegratedGate
{
public:
    /** Empty histogram; allocates about 218 kB, or nothing when not enabled
        (then add must not be called). */
    explicit IntegratedGate(bool enabled = true);

    /** Counts one block of mean-square power z (K-weighted, channel-weighted
        sum) when its loudness fma(log10 z, 10, -0.691) lies strictly above the
        absolute gate of -70 LUFS, and updates the integrated value. Returns
        whether it was counted; non-finite powers never are. */
    bool add(double z) noexcept;

    /** Forgets every block. */
    void clear() noexcept;

    /** Gated integrated loudness in LUFS, or NaN when no block lies above the
        relative gate (none counted yet). */
    double integrated() const noexcept { return mIntegrated; }

    /** Relative gate as a power: 0.1 times the mean power of all blocks. */
    double relativeGatePower() const noexcept;

    /** Blocks counted since the last clear. */
    uint64_t count() const noexcept { return mCount; }

private:
    int binOf(double z) const noexcept;
    void update() noexcept;

    std::vector<uint32_t> mBinCount;
    std::vector<double> mBinPower;
    std::vector<uint64_t> mOccupied; // one bit per bin, set while it counts a block
    uint64_t mCount = 0;
    double mPowerSum = 0.0;
    int mLowestBin = 0;  // bins below it are empty
    int mHighestBin = -1; // bins above it are empty
    double mIntegrated;
};
} // namespace TLMBS1770
