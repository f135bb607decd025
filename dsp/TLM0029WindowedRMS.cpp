#include "dsp/TLM0029WindowedRMS.h"

#include "accelerate/VDSP.h"
#include "dsp/TLMBesselI0.h"
#include "vector/TLMSIMDWrapper.h"

#include <algorithm>
#include <cmath>

TLM0029WindowedRMS::TLM0029WindowedRMS(unsigned maxBlockSize, unsigned, int, int, double fs)
    : mHop(static_cast<int>(std::round(0.025 * fs))),
      mWindow(static_cast<int>(std::round(0.3 * fs))),
      mScratch(std::max(static_cast<unsigned>(mWindow), maxBlockSize)),
      mSquares(2 * static_cast<unsigned>(mWindow)),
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
    TLMSIMDWrapper::kernels().vsMul(mWeights.data(), 1.0 / (sum / mWindow), mWeights.data(), mWeights.size());
}

void TLM0029WindowedRMS::feed(const double* samples, unsigned frames) noexcept
{
    const TLMSIMD& k = TLMSIMDWrapper::kernels();
    const unsigned window = static_cast<unsigned>(mWindow);
    unsigned offset = 0;
    unsigned remaining = frames;
    while (remaining > 0)
    {
        const unsigned m = std::min(static_cast<unsigned>(mHop - mPosition), remaining);
        double* squares = mScratch.data();
        k.vSq(samples + offset, squares, m);
        for (unsigned i = 0; i < m; ++i)
            if (!std::isfinite(squares[i]))
                squares[i] = 0.0;
        // Append to the mirrored ring; the oldest m squares drop out.
        double* ring = mSquares.data();
        for (unsigned i = 0; i < m; ++i)
        {
            ring[mWritePos] = squares[i];
            ring[mWritePos + window] = squares[i];
            mWritePos = (mWritePos + 1 == window) ? 0 : mWritePos + 1;
        }
        mPosition += static_cast<int>(m);
        if (mPosition == mHop)
        {
            if (remaining <= static_cast<unsigned>(mHop))
            {
                k.vMul(mWeights.data(), ring + mWritePos, squares, window);
                vDSP_meanvD(squares, 1, &mValue, window);
            }
            mPosition = 0;
        }
        offset += m;
        remaining -= m;
    }
}

void TLM0029WindowedRMS::reset() noexcept
{
    std::fill(mSquares.data(), mSquares.data() + mSquares.size(), 0.0);
    mWritePos = 0;
    mPosition = 0;
    mValue = 0.0;
}

double TLM0029WindowedRMS::rms() const noexcept { return std::sqrt(mValue) * 1.414213562373095; }
