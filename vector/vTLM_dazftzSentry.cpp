/*
 * Saves the thread's control word through the active kernel set, ORs both denormal bits in, and
 * writes back only when that changes the word.
 */
#include "vector/vTLM_dazftzSentry.h"

#include "vector/TLMSIMDWrapper.h"

namespace
{
constexpr std::uint32_t kDenormalsAreZero = 0x40;
constexpr std::uint32_t kFlushToZero = 0x8000;
} // namespace

vTLM_dazftzSentry::vTLM_dazftzSentry() noexcept
    : mOldCSR(TLMSIMDWrapper::kernels().getCSR()), mNewCSR(mOldCSR | kDenormalsAreZero | kFlushToZero)
{
    if (mNewCSR != mOldCSR)
        TLMSIMDWrapper::kernels().setCSR(mNewCSR);
}

vTLM_dazftzSentry::~vTLM_dazftzSentry()
{
    // Equal words mean construction wrote nothing, so destruction writes nothing either.
    if (mNewCSR != mOldCSR)
        TLMSIMDWrapper::kernels().setCSR(mOldCSR);
}
