#pragma once
// Internal: core services of the IIR engine shared by every processor variant:
// processor feature detection, the choice of the variant index, aligned
// allocation, pointer alignment and the largest-cache query.
//
// Included by the variant translation units (wider instruction sets): only
// declarations and types without member functions, never an inline function.
#include <cstdint>

/// The four registers of one CPUID query.
struct FltCpuidRegs {
    uint32_t eax, ebx, ecx, edx;
};

/// Where the core reads the processor. The real processor is used unless a
/// test installs its own values with fltTestSetCpuProbe.
struct FltCpuProbe {
    /// Executes CPUID for a leaf and subleaf.
    void (*cpuid)(uint32_t leaf, uint32_t subleaf, FltCpuidRegs* out);
    /// Executes XGETBV for an extended control register (only called when
    /// CPUID leaf 1 reports OSXSAVE).
    uint64_t (*xgetbv)(uint32_t xcr);
    /// Executes one AVX-512 instruction sequence and returns 0 (only called
    /// once the operating system is known to save the AVX-512 state).
    uint64_t (*avx512Sequence)();
};

/// Feature-mask bits (one bit per processor feature) that the core tests by name.
enum FltFeatureBit : uint64_t {
    kFltMMX = 1ull << 0,
    kFltSSE = 1ull << 1,
    kFltSSE2 = 1ull << 2,
    kFltSSE3 = 1ull << 3,
    kFltSSSE3 = 1ull << 4,
    kFltMOVBE = 1ull << 5,
    kFltSSE41 = 1ull << 6,
    kFltSSE42 = 1ull << 7,
    kFltAVX = 1ull << 8,
    kFltAVXOsState = 1ull << 9,
    kFltAVX2FmaBmi = 1ull << 15,
    kFltAVX512F = 1ull << 20,
    kFltAVX512CD = 1ull << 21,
    kFltAVX512ER = 1ull << 22,
    kFltAVX512PF = 1ull << 23,
    kFltAVX512BW = 1ull << 24,
    kFltAVX512DQ = 1ull << 25,
    kFltAVX512VL = 1ull << 26,
    kFltAVX512OsState = 1ull << 33,
    /// In a requested mask: take the enabled-feature mask as the detected one.
    kFltForceRequested = 1ull << 63,
};

/// Statuses of the core services (the engine's other statuses are in IIREngine.h).
enum FltCoreStatus : int32_t {
    kFltStsWrongVendor = 20,       ///< the processor is not the reference vendor
    kFltStsNoSSE2OrNoCacheQuery = 36,
    kFltStsNoCacheFound = 37,
    kFltStsFeatureNotEnabled = 49, ///< a requested feature is absent or not enabled by the OS
    kFltStsFeatureMissing = 51,    ///< the chosen variant lacks a feature it requires
};

/// Detects the processor's features into `*mask` (cached after the first
/// call). When `regs` is not null it receives the registers of CPUID leaf 1.
/// Returns -8 for a null mask pointer, else 0. Lock-free.
int32_t fltGetCpuFeatures(uint64_t* mask, FltCpuidRegs* regs);

/// Stores the enabled-feature mask; returns 0.
int32_t fltSetCpuFeaturesMask(uint64_t mask);

/// Chooses the variant index (0 sse_, 1 avx_, 2 avx2_, 3 avx512_) for the
/// requested feature mask, stores the enabled-feature mask and returns 0, 36,
/// 49 or 51.
int32_t ownSetCpuFeaturesAndIdx(uint64_t requested, int32_t* index);

/// True when CPUID leaf 0 names the reference vendor.
bool fltIsReferenceVendor();

/// Executes CPUID through the installed probe.
void fltCpuid(uint32_t leaf, uint32_t subleaf, FltCpuidRegs* out);

/// Size in bytes of the largest cache named by the CPUID leaf-2 descriptors,
/// looked up in the first `rows` rows of the descriptor table (55 rows; the
/// first 43 reach down to the 512 KB caches); -1 when none matches.
int32_t ownGetCacheSize(int32_t rows);

/// Stores the size in bytes of the processor's largest data or unified cache.
/// Returns -8 for a null pointer, 0 on success, 36 on another vendor (size
/// -1) and 37 when no cache was found (size 0). The first result is cached.
int32_t fltGetMaxCacheSizeB(int32_t* size);

/// Allocates `size` bytes aligned to 64 with malloc; null for a size of 0 or
/// less, for one too large, or when malloc fails.
void* fltMalloc(int32_t size);

/// Releases a block from fltMalloc; null is ignored.
void fltFree(void* ptr);

/// Rounds `ptr` up to the next multiple of `alignment` (a power of two).
void* fltAlignPtr(void* ptr, int32_t alignment);

// ---- Test hooks (never called by the engine or the system) ----

/// Installs a probe (null: the real processor) and clears every cache of
/// processor facts, so the next detection reads the probe.
void fltTestSetCpuProbe(const FltCpuProbe* probe);

/// The enabled-feature mask as last stored.
uint64_t fltTestEnabledCpuFeatures();
