/*
 * Marks each listed metric present, then fills the values: present metrics start at the floor and
 * absent ones at 0. size counts the present flags, and throwMissing raises what at() reports for
 * an absent metric.
 */
#include "dsp/TLM0029LoudnessResult.h"

#include <stdexcept>

namespace
{
unsigned slot(TLM0029Metric m) noexcept
{
    return static_cast<unsigned>(m);
}

bool inRange(TLM0029Metric m) noexcept
{
    return slot(m) < TLM0029LoudnessResult::kNumMetrics;
}
} // namespace

TLM0029LoudnessResult::TLM0029LoudnessResult(std::initializer_list<Metric> metrics, const float* offset,
                                             float floor) noexcept
    : mOffset(offset), mFloor(floor)
{
    // A metric outside the five slots is skipped, and one listed twice sets the same flag, so
    // size() counts it once.
    for (Metric m : metrics)
        if (inRange(m))
            mPresent[slot(m)] = true;
    clear();
}

void TLM0029LoudnessResult::throwMissing()
{
    throw std::out_of_range("TLM0029LoudnessResult: metric not present");
}

void TLM0029LoudnessResult::clear() noexcept
{
    for (unsigned i = 0; i < kNumMetrics; ++i)
        mValues[i] = mPresent[i] ? mFloor : 0.0f;
}

unsigned TLM0029LoudnessResult::size() const noexcept
{
    unsigned n = 0;
    for (bool present : mPresent)
        n += present ? 1u : 0u;
    return n;
}
