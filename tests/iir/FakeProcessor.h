#pragma once
// A processor made of fixed CPUID and XGETBV values, installed in the engine's
// core for the lifetime of a FakeProcessor object (the real processor and a
// fresh engine are restored afterwards).
#include "iir/IIRCore.h"

#include <initializer_list>
#include <vector>

namespace iirtest {

enum class Feature { SSE, SSE2, SSE3, SSSE3, SSE41, SSE42, MOVBE, AVX, FMA, AVX2, BMI1, BMI2,
                     AVX512F, AVX512CD, AVX512ER, AVX512PF, AVX512BW, AVX512DQ, AVX512VL };

struct FakeCpu {
    FltCpuidRegs leaf0{7, 0x756E6547u, 0x6C65746Eu, 0x49656E69u};  // reference vendor, highest leaf 7
    FltCpuidRegs leaf1{};
    FltCpuidRegs leaf2{};
    FltCpuidRegs leaf7{};
    FltCpuidRegs ext0{0x80000001u, 0, 0, 0};
    FltCpuidRegs ext1{};
    std::vector<FltCpuidRegs> leaf4;
    uint64_t xcr0 = 0;
    // Counters of what the engine asked.
    int cpuidCalls = 0;
    int leaf2Calls = 0;
    int leaf4Calls = 0;
    int xgetbvCalls = 0;
    int sequenceRuns = 0;

    /// A processor with MMX, the given features, OSXSAVE when xcr0 is not 0.
    static FakeCpu with(std::initializer_list<Feature> features, uint64_t xcr0 = 0xE7);
    /// Changes the vendor registers to those of another vendor.
    FakeCpu& otherVendor();
};

class FakeProcessor {
public:
    explicit FakeProcessor(FakeCpu& cpu);
    ~FakeProcessor();
    FakeProcessor(const FakeProcessor&) = delete;
    FakeProcessor& operator=(const FakeProcessor&) = delete;
};

}  // namespace iirtest
