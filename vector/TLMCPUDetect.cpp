#include "vector/TLMCPUDetect.h"

#include <cpuid.h>

namespace
{
class HardwareSource final : public TLMCPUDetect::Source
{
public:
    TLMCPUDetect::Registers cpuid(std::uint32_t leaf, std::uint32_t subleaf) const override
    {
        TLMCPUDetect::Registers r{};
        __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
        return r;
    }

    std::uint64_t xgetbv(std::uint32_t xcr) const override
    {
        // Encoded by hand: the intrinsic needs -mxsave, which the baseline
        // objects must not assume.
        std::uint32_t lo = 0, hi = 0;
        __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(lo), "=d"(hi) : "c"(xcr));
        return (std::uint64_t(hi) << 32) | lo;
    }
};

bool allBits(std::uint32_t word, std::uint32_t mask)
{
    return (word & mask) == mask;
}

// XCR0 state components the operating system must have enabled.
constexpr std::uint64_t kXcr0SseAvx = 0x6;  // XMM and YMM state
constexpr std::uint64_t kXcr0Avx512 = 0xE0; // opmask, ZMM_Hi256, Hi16_ZMM
} // namespace

int TLMCPUDetect::detectLevel(const Source& cpu) noexcept
{
    const std::uint32_t highestLeaf = cpu.cpuid(0, 0).eax;
    if (highestLeaf == 0)
        return 0;

    const Registers leaf1 = cpu.cpuid(1, 0);
    int level = 0;
    if (!allBits(leaf1.edx, 0x3808001)) return level; // x87, CMOV, MMX, FXSR, SSE
    level = 1;
    if (!allBits(leaf1.edx, 1u << 26)) return level; // SSE2
    level = 2;
    if (!allBits(leaf1.ecx, 1u << 0)) return level; // SSE3
    level = 3;
    if (!allBits(leaf1.ecx, 1u << 9)) return level; // SSSE3
    level = 4;
    if (!allBits(leaf1.ecx, 1u << 19)) return level; // SSE4.1
    level = 5;
    if (!allBits(leaf1.ecx, 0x900000)) return level; // SSE4.2, POPCNT
    level = 6;
    if (!allBits(leaf1.ecx, 1u << 27)) return level; // OSXSAVE: XGETBV usable
    const std::uint64_t xcr0 = cpu.xgetbv(0);
    if ((xcr0 & kXcr0SseAvx) != kXcr0SseAvx) return level;
    if (!allBits(leaf1.ecx, 1u << 28)) return level; // AVX
    level = 7;
    // Leaves above the highest one return another leaf's data on some
    // processors, so leaf 7 and leaf 0xD are read only where they exist.
    if (highestLeaf < 7) return level;
    const Registers leaf7 = cpu.cpuid(7, 0);
    if (!allBits(leaf7.ebx, 1u << 5)) return level; // AVX2
    level = 8;
    // AVX-512F needs the processor flag and the operating system's opmask and
    // ZMM state; the state components the processor supports (leaf 0xD) alone
    // would let an AVX-512 kernel fault on a system that has not enabled them.
    if (highestLeaf < 0xD) return level;
    if (!allBits(cpu.cpuid(0xD, 0).eax, 0x60)) return level;
    if (!allBits(leaf7.ebx, 1u << 16)) return level; // AVX-512F
    if ((xcr0 & kXcr0Avx512) != kXcr0Avx512) return level;
    return 9;
}

bool TLMCPUDetect::hasFMA(const Source& cpu) noexcept
{
    return allBits(cpu.cpuid(1, 0).ecx, 1u << 12);
}

const TLMCPUDetect::Source& TLMCPUDetect::processor() noexcept
{
    static const HardwareSource hardware;
    return hardware;
}

int TLMCPUDetect::instrset_detect() noexcept
{
    static int iset = -1;
    if (iset < 0)
        iset = detectLevel(processor());
    return iset;
}
