#pragma once
// Processor detection for the load-time choice of the kernel set: the
// instruction-set level (0 to 9) from CPUID and XGETBV, and the FMA flag.
//
// The queries go through a Source so that tests can describe any processor;
// the library itself uses processor(), the real instructions.

#include <cstdint>

class TLMCPUDetect
{
public:
    /** The four registers one CPUID query returns. */
    struct Registers
    {
        std::uint32_t eax, ebx, ecx, edx;
    };

    /** Where the processor facts come from. */
    class Source
    {
    public:
        virtual ~Source() = default;
        /** CPUID of the given leaf and sub-leaf. */
        virtual Registers cpuid(std::uint32_t leaf, std::uint32_t subleaf) const = 0;
        /** XGETBV of the given extended control register (only called once
            CPUID reports OSXSAVE). */
        virtual std::uint64_t xgetbv(std::uint32_t xcr) const = 0;
    };

    /** The instruction-set level of this processor:
        0 none, 1 x87/CMOV/MMX/FXSR/SSE, 2 SSE2, 3 SSE3, 4 SSSE3, 5 SSE4.1,
        6 SSE4.2 with POPCNT, 7 AVX enabled by the OS, 8 AVX2, 9 AVX-512F
        enabled by the OS. Detected on the first call and cached for the life of
        the process (no lock: the first call happens in the library's static
        initialiser, before other threads exist). */
    static int instrset_detect() noexcept;

    /** The level of the processor that source describes, without caching. */
    static int detectLevel(const Source& source) noexcept;

    /** The FMA3 flag (CPUID leaf 1, ECX bit 12) of the processor source
        describes. */
    static bool hasFMA(const Source& source) noexcept;

    /** The real processor. */
    static const Source& processor() noexcept;
};
