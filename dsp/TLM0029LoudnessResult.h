#pragma once
// The container in which the product DSP keeps one kind of measurement
// (loudness, RMS, balance, peak, true peak, crest factor) by metric: a fixed
// set of metrics chosen at construction, each holding one value (dB unless the
// owner says otherwise), a floor that every value starts at and returns to on
// clear, and an optional offset added wherever a value is shown or compared
// with a target.
//
// Plain data: copies are deep and independent, and neither copying nor
// reading allocates, so the audio thread can hand a copy around every block.
// Not shared between threads.

#include <array>
#include <cstdint>
#include <initializer_list>

/** What a value of a loudness result measures; the first three are also the
    values of the "Measurement Window" parameter. */
enum class TLM0029Metric : std::int32_t
{
    Momentary = 0,    ///< LUFS 400 ms; RMS windowed; peaks 150 ms; balance windowed RMS; crest 1 s
    ShortTerm = 1,    ///< LUFS 3 s; RMS 3 s; peaks 1 s; balance 3 s RMS; crest 3 s
    LongTerm = 2,     ///< integrated, long-term RMS, maximum peak since clear, long-term balance and crest
    MaxMomentary = 3, ///< LUFS only: largest momentary loudness
    MaxShortTerm = 4  ///< LUFS only: largest short-term loudness
};

class TLM0029LoudnessResult
{
public:
    using Metric = TLM0029Metric;
    static constexpr unsigned kNumMetrics = 5;

    /** One entry per listed metric (a metric listed twice keeps one), each at
        floor. offset points at a value added by withOffset(), or is null. */
    TLM0029LoudnessResult(std::initializer_list<Metric> metrics, const float* offset, float floor) noexcept;

    /** The stored value of metric m. Throws std::out_of_range when the result
        was not built with m. */
    float& at(Metric m)
    {
        if (!has(m))
            throwMissing();
        return mValues[static_cast<unsigned>(m)];
    }
    float at(Metric m) const
    {
        if (!has(m))
            throwMissing();
        return mValues[static_cast<unsigned>(m)];
    }

    /** True when the result was built with m. */
    bool has(Metric m) const noexcept
    {
        const auto i = static_cast<unsigned>(m);
        return i < kNumMetrics && mPresent[i];
    }

    /** The value the offset points at, or 0 without one. */
    float offset() const noexcept { return mOffset != nullptr ? *mOffset : 0.0f; }

    /** at(m) + offset(), in single precision. */
    float withOffset(Metric m) const { return at(m) + offset(); }

    /** Every value back to the floor. */
    void clear() noexcept;

    /** Number of metrics the result holds. */
    unsigned size() const noexcept;

    const float* mOffset;  ///< added for display and targets, or null
    float mFloor;          ///< starting value, value after clear and for invalid measurements

private:
    // Read every block: the check stays inline, the throw out of line.
    [[noreturn]] static void throwMissing();

    std::array<float, kNumMetrics> mValues{};
    std::array<bool, kNumMetrics> mPresent{};
};
