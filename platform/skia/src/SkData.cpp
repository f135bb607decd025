/*
 * Creates data buffers in one of two ways: as an owned copy of the bytes, or as a wrapped pointer
 * with a release callback that runs on destruction.
 */
#include "include/core/SkData.h"

sk_sp<SkData> SkData::MakeWithCopy(const void* data, size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    // A zero length or a null source gives an empty copy, and the pointer is not read.
    return sk_sp<SkData>(new SkData(length && bytes ? std::vector<uint8_t>(bytes, bytes + length)
                                                    : std::vector<uint8_t>()));
}

sk_sp<SkData> SkData::MakeWithProc(const void* ptr, size_t length, ReleaseProc proc, void* context)
{
    return sk_sp<SkData>(new SkData(ptr, length, proc, context));
}

SkData::~SkData()
{
    // The release callback, when one is set, gets the wrapped pointer and its context once, as the
    // object is destroyed.
    if (proc_) proc_(ptr_, context_);
}
