/*
 * Stands in for the processor during tests. FakeProcessor points the file-scope gCpu at a FakeCpu
 * and installs a probe whose CPUID, XGETBV and instruction-sequence hooks answer from that
 * FakeCpu's registers and count each call. The destructor removes the probe and clears the stored
 * variant index, so the next choice runs against whatever processor is then installed. Because the
 * hooks share gCpu, only one FakeCpu can be live at a time.
 */
#include "FakeProcessor.h"

#include "iir/IIRDispatch.h"

namespace iirtest {
namespace {

// The hooks dereference this, so they may run only while a FakeProcessor is installed.
FakeCpu* gCpu = nullptr;

void fakeCpuid(uint32_t leaf, uint32_t subleaf, FltCpuidRegs* out)
{
    ++gCpu->cpuidCalls;
    *out = FltCpuidRegs{};
    switch (leaf) {
    case 0: *out = gCpu->leaf0; break;
    case 1: *out = gCpu->leaf1; break;
    case 2: ++gCpu->leaf2Calls; *out = gCpu->leaf2; break;
    case 4:
        ++gCpu->leaf4Calls;
        if (subleaf < gCpu->leaf4.size())
            *out = gCpu->leaf4[subleaf];
        break;
    case 7: *out = gCpu->leaf7; break;
    case 0x80000000u: *out = gCpu->ext0; break;
    case 0x80000001u: *out = gCpu->ext1; break;
    default: break;
    }
}

uint64_t fakeXgetbv(uint32_t)
{
    ++gCpu->xgetbvCalls;
    return gCpu->xcr0;
}

uint64_t fakeSequence()
{
    // This stands for the AVX-512 instruction sequence; tests only count its runs.
    ++gCpu->sequenceRuns;
    return 0;
}

const FltCpuProbe kFakeProbe{fakeCpuid, fakeXgetbv, fakeSequence};

}  // namespace

FakeCpu FakeCpu::with(std::initializer_list<Feature> features, uint64_t xcr0)
{
    FakeCpu cpu;
    cpu.xcr0 = xcr0;
    cpu.leaf1.edx |= 1u << 23;  // MMX
    // OSXSAVE follows xcr0, so an xcr0 of 0 models an operating system without XSAVE support.
    if (xcr0 != 0)
        cpu.leaf1.ecx |= 1u << 27;  // OSXSAVE
    for (Feature f : features) {
        switch (f) {
        case Feature::SSE: cpu.leaf1.edx |= 1u << 25; break;
        case Feature::SSE2: cpu.leaf1.edx |= 1u << 26; break;
        case Feature::SSE3: cpu.leaf1.ecx |= 1u << 0; break;
        case Feature::SSSE3: cpu.leaf1.ecx |= 1u << 9; break;
        case Feature::SSE41: cpu.leaf1.ecx |= 1u << 19; break;
        case Feature::SSE42: cpu.leaf1.ecx |= 1u << 20; break;
        case Feature::MOVBE: cpu.leaf1.ecx |= 1u << 22; break;
        case Feature::AVX: cpu.leaf1.ecx |= 1u << 28; break;
        case Feature::FMA: cpu.leaf1.ecx |= 1u << 12; break;
        case Feature::AVX2: cpu.leaf7.ebx |= 1u << 5; break;
        case Feature::BMI1: cpu.leaf7.ebx |= 1u << 3; break;
        case Feature::BMI2: cpu.leaf7.ebx |= 1u << 8; break;
        case Feature::AVX512F: cpu.leaf7.ebx |= 1u << 16; break;
        case Feature::AVX512CD: cpu.leaf7.ebx |= 1u << 28; break;
        case Feature::AVX512ER: cpu.leaf7.ebx |= 1u << 27; break;
        case Feature::AVX512PF: cpu.leaf7.ebx |= 1u << 26; break;
        case Feature::AVX512BW: cpu.leaf7.ebx |= 1u << 30; break;
        case Feature::AVX512DQ: cpu.leaf7.ebx |= 1u << 17; break;
        case Feature::AVX512VL: cpu.leaf7.ebx |= 1u << 31; break;
        }
    }
    return cpu;
}

FakeCpu& FakeCpu::otherVendor()
{
    // Overwrites leaf 0's three vendor registers, which the choice and cache tests then see as
    // another vendor. Returning *this lets the call chain after cpuWith.
    leaf0.ebx = 0x68747541u;
    leaf0.edx = 0x69746E65u;
    leaf0.ecx = 0x444D4163u;
    return *this;
}

FakeProcessor::FakeProcessor(FakeCpu& cpu)
{
    gCpu = &cpu;
    fltTestSetCpuProbe(&kFakeProbe);
}

FakeProcessor::~FakeProcessor()
{
    // Resetting both keeps a later test from inheriting this FakeCpu's choice or a dangling gCpu.
    fltTestSetCpuProbe(nullptr);
    fltTestSetVariantIndex(-1);
    gCpu = nullptr;
}

}  // namespace iirtest
