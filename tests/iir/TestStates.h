#pragma once
// Test-only builders of the state kinds that no engine operation creates,
// laid out as the engine's filtering and delay-line operations read them.
#include "iir/IIRState.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace iirtest {

/// A 64-byte-aligned heap buffer.
class AlignedBuffer {
public:
    explicit AlignedBuffer(size_t bytes);
    uint8_t* data() const { return data_.get(); }

private:
    struct Free {
        void operator()(uint8_t* p) const;
    };
    std::unique_ptr<uint8_t, Free> data_;
};

/// A float biquad cascade of kind direct form I (0x49493239): normalised taps
/// B0 B1 B2 A1 A2 and four delay values x2 x1 y2 y1 per section.
class DirectFormIBiquad {
public:
    /// `taps`: b0 b1 b2 a0 a1 a2 per section.
    explicit DirectFormIBiquad(const std::vector<float>& taps);
    IIRState_32f* get() const { return state_; }

private:
    AlignedBuffer buffer_;
    IIRState_32f* state_;
};

/// Direct form I cascade in long double over the given taps, from the given
/// delay (x2 x1 y2 y1 per section) or from rest.
std::vector<long double> referenceDirectFormI(const std::vector<float>& taps, const std::vector<float>& input,
                                              const std::vector<float>& delay = {});

}  // namespace iirtest
