#pragma once
// The records that travel through the meter channel (MeterMessaging) from
// the DSP on the audio thread to the display's sinks on the render thread.
// Every record's storage is fixed when its key is registered; publishing only
// copies into it, clamped to that storage, so the audio thread never
// allocates and never writes past what the display registered.

#include "dsp/TLMAudioBuffer.h"

#include <array>
#include <cstddef>
#include <memory>

/** Polymorphic base of every meter record; a sink receives a reference to
    one and casts it to the record type registered for its key. */
class MeterData
{
public:
    /** Which record type a ring holds (checked before every publication, so
        a producer using the wrong form for a key writes nothing). */
    enum class Kind
    {
        Point,
        Array,
        AudioBlock
    };

    virtual ~MeterData() = default;
};

namespace SharedMeterTypes
{

/** One value. */
template <typename T>
struct DataPoint : MeterData
{
    static constexpr Kind kKind = Kind::Point;

    /** Audio thread; never allocates. */
    void publish(T value) noexcept { mValue = value; }

    T mValue = 0; ///< the published value
};

/** A fixed-length array of values; mCount of them were written by the last
    publication. */
template <typename T>
struct DataArray : MeterData
{
    static constexpr Kind kKind = Kind::Array;

    /** Storage for length values, zeroed (a length below 1 leaves none).
        Allocates. */
    explicit DataArray(int length) : mValues(length > 0 ? static_cast<unsigned>(length) : 0u) {}

    /** Copies the first count values of a fixed-size array; count is
        clamped to the array's size and to the registered length. Audio
        thread; never allocates. */
    template <std::size_t N>
    void publish(const std::array<T, N>& values, unsigned count) noexcept
    {
        copy(values.data(), count < N ? count : static_cast<unsigned>(N));
    }

    template <std::size_t N>
    void publish(const T (&values)[N], unsigned count) noexcept
    {
        copy(values, count < N ? count : static_cast<unsigned>(N));
    }

    TLMArray<T> mValues;  ///< the registered storage
    unsigned mCount = 0;  ///< entries written by the last publication

private:
    void copy(const T* values, unsigned count) noexcept;
};

/** A block of samples; mFrames frames per channel were written by the last
    publication. */
template <typename T>
struct TLMAudioBufferMeter : MeterData
{
    static constexpr Kind kKind = Kind::AudioBlock;

    /** Storage for channels x frames samples, zeroed (frames >= 1).
        Allocates. */
    TLMAudioBufferMeter(unsigned channels, unsigned frames)
        : mBuffer(std::make_unique<TLMAudioBuffer<T>>(channels, frames))
    {
    }

    /** Copies frames frames per channel with the buffers' channel pairing;
        frames is clamped to the registered frames and to the block's own.
        A null block writes nothing. Audio thread; never allocates. */
    void publish(const TLMAudioBuffer<T>* block, unsigned frames) noexcept;

    std::unique_ptr<TLMAudioBuffer<T>> mBuffer; ///< the registered storage
    unsigned mFrames = 0;                       ///< frames written by the last publication
};

extern template struct DataArray<float>;
extern template struct TLMAudioBufferMeter<float>;

} // namespace SharedMeterTypes
