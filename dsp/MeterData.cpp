/*
 * Out-of-line publish bodies of the meter records, instantiated for float only.
 */
#include "dsp/MeterData.h"

#include <algorithm>
#include <cstring>

namespace SharedMeterTypes
{

template <typename T>
void DataArray<T>::copy(const T* values, unsigned count) noexcept
{
    // A second clamp to the registered length: 12 values into storage of 8 writes 8.
    count = std::min(count, mValues.size());
    if (count != 0)
        std::memcpy(mValues.data(), values, sizeof(T) * count);
    mCount = count;
}

template <typename T>
void TLMAudioBufferMeter<T>::publish(const TLMAudioBuffer<T>* block, unsigned frames) noexcept
{
    // A null block also leaves mFrames from the previous publication.
    if (block == nullptr)
        return;
    // Frames 512, registered 256, block 480 gives 256.
    frames = std::min({frames, mBuffer->mMaxFrames, block->mNumFrames});
    mBuffer->fill(block, frames);
    mFrames = frames;
}

template struct DataArray<float>;
template struct TLMAudioBufferMeter<float>;

} // namespace SharedMeterTypes
