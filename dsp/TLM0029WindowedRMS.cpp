#include "dsp/TLM0029WindowedRMS.h"

#include "dsp/TLMBesselI0.h"
#include "vector/vTLM_Arithmetic.h"
#include "vector/vTLM_Statistics.h"

#include <algorithm>
#include <cmath>

TLM0029WindowedRMS::TLM0029WindowedRMS(unsigned maxBlockSize, unsigned, int, int, double fs)
    : mHop(static_cast<int>(std::round(0.025 * fs))),
      mWindow(static_cast<int>(std::round(0.3 * fs))),
      mScratch(std::max(static_cast<unsigned>(mWindow), maxBlockSize)),
      mSquares(1, static_cast<unsigned>(mWindow), true),
      mWeights(static_cast<unsigned>(mWindow))
{
    // Kaiser window, beta 8: w_n = I0(beta * sqrt(1 - (2n/(N-1) - 1)^2)) / I0(beta),
    // written as 2/(N-1) * sqrt((N-1) n - n^2) to keep the argument exact.
    const long double n1 = mWindow - 1;
    const long double i0Beta = tlmBesselI0(8.0L);
    double sum = 0.0;
    for (int n = 0; n < mWindow; ++n)
    {
        const long double arg = 8.0L * 2.0L / n1 * std::sqrt(n1 * n - static_cast<long double>(n) * n);
        mWeights.data()[n] = static_cast<double>(tlmBesselI0(arg) / i0Beta);
        sum += mWeights.data()[n];
    }
    vTLM_vsMul(mWeights.data(), 1.0 / (sum / mWindow), mWeights.data(), mWeights.size());
    mSquares.init();
}

void TLM0029WindowedRMS::feed(const TLMAudioBuffer<double>& view, unsigned frames) noexcept
{
    const double* samples = view.mChannels[0];
    const unsigned window = static_cast<unsigned>(mWindow);
    unsigned offset = 0;
    unsigned remaining = frames;
    while (remaining > 0)
    {
        const unsigned m = std::min(static_cast<unsigned>(mHop - mPosition), remaining);
        double* squares = mScratch.data();
        vTLM_vSq(samples + offset, squares, m);
        // A non-finite square (or an overflowing sum of finite ones, which
        // the scan then leaves as it is) makes the sum non-finite.
        double sum = 0.0;
        vTLM_sumSq(samples + offset, &sum, m);
        if (!std::isfinite(sum))
            for (unsigned i = 0; i < m; ++i)
                if (!std::isfinite(squares[i]))
                    squares[i] = 0.0;
        mSquares.fillOffset(&squares, 0, m); // the oldest m squares drop out
        mPosition += static_cast<int>(m);
        if (mPosition == mHop)
        {
            // Only the last hop this call completes is evaluated: an earlier
            // one would be replaced before anyone reads it.
            if (remaining - m < static_cast<unsigned>(mHop))
            {
                const double* oldest = mSquares.mChannelData[0].data() + mSquares.mReadPos;
                double weighted = 0.0;
                vTLM_dotProduct(mWeights.data(), oldest, &weighted, window);
                mValue = weighted / window;
            }
            mPosition = 0;
        }
        offset += m;
        remaining -= m;
    }
}

void TLM0029WindowedRMS::reset() noexcept
{
    mSquares.clear();
    mPosition = 0;
    mValue = 0.0;
}

double TLM0029WindowedRMS::rms() const noexcept { return std::sqrt(mValue) * 1.414213562373095; }
