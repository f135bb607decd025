#include "include/core/SkData.h"

sk_sp<SkData> SkData::MakeWithCopy(const void* data, size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    return sk_sp<SkData>(new SkData(length && bytes ? std::vector<uint8_t>(bytes, bytes + length)
                                                    : std::vector<uint8_t>()));
}
