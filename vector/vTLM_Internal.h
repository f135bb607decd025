#pragma once
// Internal to the vector library: what the vTLM_ function sources share. The
// active kernel object, and chunked traversal for the multi-step functions
// that keep intermediate results in stack arrays, so their outputs may be the
// very same arrays as their inputs and nothing is allocated.

#include "vector/TLMSIMDWrapper.h"

#include <algorithm>

namespace vtlm_detail
{

/** The active kernel object. */
inline const TLMSIMD& kernels()
{
    return TLMSIMDWrapper::kernels();
}

/** Elements per chunk; a stack array of this many doubles is 2 KiB. */
constexpr unsigned chunkLength = 256;

/** Calls step(offset, count) for consecutive chunks covering 0 .. n-1, each of at most chunkLength elements. */
template <typename Step>
void forEachChunk(unsigned n, Step step)
{
    for (unsigned offset = 0; offset < n; offset += chunkLength)
        step(offset, std::min(chunkLength, n - offset));
}

} // namespace vtlm_detail
