/*
 * Holds multichannel sample blocks in two forms: alloc() divides one aligned TLMArray into equal
 * per-channel strides and points mChannels at each stride, while the range constructor only copies
 * another buffer's channel pointers. fill() pairs channels and hands each pair to a copySamples
 * overload chosen by sample type: memcpy when the types match, vTLM_vCopy when converting between
 * float and double. The explicit instantiations at the end provide all four type pairings.
 */
#include "dsp/TLMAudioBuffer.h"

#include "platform/accelerate/VDSP.h"
#include "vector/vTLM.h"
#include "vector/vTLM_DataMovement.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace
{
void copySamples(const float* src, float* dst, unsigned n)
{
    std::memcpy(dst, src, sizeof(float) * n);
}

void copySamples(const double* src, double* dst, unsigned n)
{
    std::memcpy(dst, src, sizeof(double) * n);
}

// The converting overloads go through the vector kernel because a byte copy cannot change the
// sample type.
void copySamples(const double* src, float* dst, unsigned n)
{
    vTLM_vCopy(src, dst, n);
}

void copySamples(const float* src, double* dst, unsigned n)
{
    vTLM_vCopy(src, dst, n);
}
} // namespace

template <typename T>
TLMAudioBuffer<T>::TLMAudioBuffer(unsigned numChannels)
    : mNumChannels(numChannels), mChannels(numChannels, nullptr)
{
}

template <typename T>
TLMAudioBuffer<T>::TLMAudioBuffer(unsigned numChannels, unsigned frames) : TLMAudioBuffer(numChannels)
{
    alloc(frames);
}

template <typename T>
TLMAudioBuffer<T>::TLMAudioBuffer(const TLMAudioBuffer& source, TLMRange<unsigned> range)
    : mMaxFrames(0), mNumFrames(source.mNumFrames)
{
    // Only pointers are copied, so writes through the view land in source's storage.
    for (unsigned c = range.lo; c < range.hi; ++c)
        mChannels.push_back(source.mChannels[c]);
    mNumChannels = static_cast<unsigned>(mChannels.size());
}

template <typename T>
void TLMAudioBuffer<T>::alloc(unsigned frames)
{
    // Alignment unit in samples: the kernel set's alignment in bytes over the
    // sample size (kept general through the gcd for odd sample sizes).
    const unsigned a = vTLM_alignment();
    const unsigned g = std::gcd(a, static_cast<unsigned>(sizeof(T)));
    // Example: a 16-byte alignment with float gives g = 4 and unit = 16 * 1 / 4 = 4 samples.
    const unsigned unit = a * (static_cast<unsigned>(sizeof(T)) / g) / static_cast<unsigned>(sizeof(T));
    // Rounds up to the unit, e.g. 101 frames with unit 4 gives a stride of 104.
    const unsigned stride = (frames + unit - 1) / unit * unit;

    mStorage = TLMArray<T>(stride * mNumChannels);
    mNumFrames = stride;
    mMaxFrames = frames;
    // Channel c starts at c * stride, so with 2 channels and stride 104 channel 1 starts at sample
    // 104 of 208.
    for (unsigned c = 0; c < mNumChannels; ++c)
        mChannels[c] = &mStorage.at(c * stride);
}

template <typename T>
template <typename U>
void TLMAudioBuffer<T>::fill(const TLMAudioBuffer<U>* source, unsigned n)
{
    // A mono source is copied into every destination channel.
    if (source->mNumChannels == 1)
    {
        for (unsigned c = 0; c < mNumChannels; ++c)
            copySamples(source->mChannels[0], mChannels[c], n);
        return;
    }
    // Destination channels beyond the source's count are left untouched.
    const unsigned common = std::min(source->mNumChannels, mNumChannels);
    for (unsigned c = 0; c < common; ++c)
        copySamples(source->mChannels[c], mChannels[c], n);
}

template class TLMAudioBuffer<float>;
template class TLMAudioBuffer<double>;
template void TLMAudioBuffer<float>::fill(const TLMAudioBuffer<float>*, unsigned);
template void TLMAudioBuffer<float>::fill(const TLMAudioBuffer<double>*, unsigned);
template void TLMAudioBuffer<double>::fill(const TLMAudioBuffer<float>*, unsigned);
template void TLMAudioBuffer<double>::fill(const TLMAudioBuffer<double>*, unsigned);
