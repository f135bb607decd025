#include "dsp/TLM0029WindowedRMS.h"

#include "dsp/TLMBesselI0.h"
#include "vector/vTLM_Arithmetic.h"
#include "vector/vTLM_Statistics.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace
{
/** Kaiser window, beta 8, of n weights scaled to a mean of 1:
    w_k = I0(beta * sqrt(1 - (2k/(n-1) - 1)^2)) / I0(beta), written as
    2/(n-1) * sqrt((n-1) k - k^2) to keep the argument exact. */
TLMArray<double> kaiserWeights(int n)
{
    TLMArray<double> weights(static_cast<unsigned>(n));
    const long double n1 = n - 1;
    const long double i0Beta = tlmBesselI0(8.0L);
    double sum = 0.0;
    for (int k = 0; k < n; ++k)
    {
        const long double arg = 8.0L * 2.0L / n1 * std::sqrt(n1 * k - static_cast<long double>(k) * k);
        weights.data()[k] = static_cast<double>(tlmBesselI0(arg) / i0Beta);
        sum += weights.data()[k];
    }
    vTLM_vsMul(weights.data(), 1.0 / (sum / n), weights.data(), weights.size());
    return weights;
}

/** The weights for a window of n samples, shared by every calculator of
    that length alive in the process. */
std::shared_ptr<const TLMArray<double>> sharedWeights(int n)
{
    static std::mutex lock;
    static std::map<int, std::weak_ptr<const TLMArray<double>>> tables;
    const std::lock_guard<std::mutex> hold(lock);
    std::weak_ptr<const TLMArray<double>>& entry = tables[n];
    std::shared_ptr<const TLMArray<double>> weights = entry.lock();
    if (!weights)
    {
        weights = std::make_shared<const TLMArray<double>>(kaiserWeights(n));
        entry = weights;
    }
    return weights;
}
} // namespace

TLM0029WindowedRMS::TLM0029WindowedRMS(unsigned, unsigned, int, int, double fs)
    : mHop(static_cast<int>(std::round(0.025 * fs))),
      mWindow(static_cast<int>(std::round(0.3 * fs))),
      mSquares(1, static_cast<unsigned>(mWindow), true),
      mWeights(sharedWeights(mWindow))
{
    mSquares.init();
}

void TLM0029WindowedRMS::appendSquares(const double* samples, unsigned m) noexcept
{
    // Squared straight into the ring (the oldest m squares drop out); the
    // square of a non-finite sample stays until a weighted sum meets it.
    mSquares.write(m, [samples](unsigned, double* dst, unsigned from, unsigned count) {
        vTLM_vSq(samples + from, dst, count);
    });
}

double TLM0029WindowedRMS::meanOf(double weighted) noexcept
{
    // The weights are positive, so a non-finite square makes the sum
    // non-finite; a finite sum proves there is none. Otherwise such squares
    // count as silence from now on and the sum is taken again (an overflow
    // of finite squares alone stays as it is).
    if (!std::isfinite(weighted))
    {
        TLMArray<double>& ring = mSquares.mChannelData[0];
        bool cleared = false;
        for (unsigned i = 0; i < ring.size(); ++i)
            if (!std::isfinite(ring.data()[i]))
            {
                ring.data()[i] = 0.0;
                cleared = true;
            }
        if (cleared)
            vTLM_dotProduct(mWeights->data(), oldestSquare(), &weighted, static_cast<unsigned>(mWindow));
    }
    return weighted / static_cast<unsigned>(mWindow);
}

const double* TLM0029WindowedRMS::oldestSquare() const noexcept
{
    return mSquares.mChannelData[0].data() + mSquares.mReadPos;
}

template <typename Evaluate>
void TLM0029WindowedRMS::forEachPiece(unsigned frames, Evaluate&& evaluate) noexcept
{
    unsigned offset = 0;
    unsigned remaining = frames;
    while (remaining > 0)
    {
        const unsigned m = std::min(static_cast<unsigned>(mHop - mPosition), remaining);
        evaluate(offset, m, false);
        mPosition += static_cast<int>(m);
        if (mPosition == mHop)
        {
            // Only the last hop this call completes is evaluated: an earlier
            // one would be replaced before anyone reads it.
            if (remaining - m < static_cast<unsigned>(mHop))
                evaluate(offset, m, true);
            mPosition = 0;
        }
        offset += m;
        remaining -= m;
    }
}

void TLM0029WindowedRMS::feed(const TLMAudioBuffer<double>& view, unsigned frames) noexcept
{
    const double* samples = view.mChannels[0];
    const unsigned window = static_cast<unsigned>(mWindow);
    forEachPiece(frames, [&](unsigned offset, unsigned m, bool due) {
        if (!due)
            return appendSquares(samples + offset, m);
        double weighted = 0.0;
        vTLM_dotProduct(mWeights->data(), oldestSquare(), &weighted, window);
        mValue = meanOf(weighted);
    });
}

void TLM0029WindowedRMS::feedPair(TLM0029WindowedRMS& a, const TLMAudioBuffer<double>& viewA,
                                  TLM0029WindowedRMS& b, const TLMAudioBuffer<double>& viewB,
                                  unsigned frames) noexcept
{
    if (a.mPosition != b.mPosition || a.mHop != b.mHop || a.mWeights != b.mWeights)
    {
        a.feed(viewA, frames);
        b.feed(viewB, frames);
        return;
    }
    const unsigned window = static_cast<unsigned>(a.mWindow);
    a.forEachPiece(frames, [&](unsigned offset, unsigned m, bool due) {
        if (!due)
        {
            a.appendSquares(viewA.mChannels[0] + offset, m);
            b.appendSquares(viewB.mChannels[0] + offset, m);
            return;
        }
        // One pass over the weights for both windows, each sum to the bits
        // of its own.
        double weightedA = 0.0, weightedB = 0.0;
        vTLM_dotProductPair(a.mWeights->data(), a.oldestSquare(), b.oldestSquare(), &weightedA, &weightedB, window);
        a.mValue = a.meanOf(weightedA);
        b.mValue = b.meanOf(weightedB);
    });
    b.mPosition = a.mPosition;
}

void TLM0029WindowedRMS::reset() noexcept
{
    mSquares.clear();
    mPosition = 0;
    mValue = 0.0;
}

double TLM0029WindowedRMS::rms() const noexcept { return std::sqrt(mValue) * 1.414213562373095; }
