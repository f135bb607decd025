#include "TestStates.h"

#include <cstdlib>
#include <cstring>

namespace iirtest {

AlignedBuffer::AlignedBuffer(size_t bytes)
    : data_(static_cast<uint8_t*>(std::aligned_alloc(64, (bytes + 63) & ~size_t(63))))
{
    std::memset(data_.get(), 0, bytes);
}

void AlignedBuffer::Free::operator()(uint8_t* p) const
{
    std::free(p);
}

DirectFormIBiquad::DirectFormIBiquad(const std::vector<float>& taps)
    : buffer_(sizeof(IIRState_32f) + taps.size() * 2 * sizeof(float)),
      state_(reinterpret_cast<IIRState_32f*>(buffer_.data()))
{
    const int32_t n = int32_t(taps.size() / 6);
    state_->kind = kIIRKindBiquadDF1_32f;
    state_->numSections = n;
    state_->delayLength = 4 * n;
    state_->taps = reinterpret_cast<float*>(buffer_.data() + sizeof(IIRState_32f));
    state_->delayLine = state_->taps + 5 * n;
    for (int32_t k = 0; k < n; ++k) {
        const float* t = &taps[6 * size_t(k)];
        const float r = 1.0f / t[3];
        const float norm[5] = {t[0] * r, t[1] * r, t[2] * r, t[4] * r, t[5] * r};
        std::memcpy(state_->taps + 5 * k, norm, sizeof(norm));
    }
}

std::vector<long double> referenceDirectFormI(const std::vector<float>& taps, const std::vector<float>& input,
                                              const std::vector<float>& delay)
{
    const size_t n = taps.size() / 6;
    std::vector<long double> d(4 * n, 0.0L);
    for (size_t i = 0; i < delay.size(); ++i)
        d[i] = delay[i];
    std::vector<long double> out(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        long double x = input[i];
        for (size_t k = 0; k < n; ++k) {
            const float* t = &taps[6 * k];
            long double* s = &d[4 * k];
            const long double a0 = t[3];
            const long double y = (t[0] * x + t[1] * s[1] + t[2] * s[0] - t[4] * s[3] - t[5] * s[2]) / a0;
            s[0] = s[1];
            s[1] = x;
            s[2] = s[3];
            s[3] = y;
            x = y;
        }
        out[i] = x;
    }
    return out;
}

}  // namespace iirtest
