/*
 * Detects processor features through a replaceable probe, chooses the engine's variant index from
 * a requested feature mask, reports the largest cache and provides 64-byte aligned allocation.
 * Every CPUID and XGETBV read goes through the probe held in gProbe, so fltTestSetCpuProbe can
 * substitute values and clear the cached facts. ownGetMaskFeatures builds the detected mask and
 * detectedMask caches it. ownSetCpuFeaturesAndIdx filters a request against that mask, walks
 * kVariantRows to an index and stores the enabled mask. fltGetMaxCacheSizeB caches its first
 * answer, read from leaf 4 when present and from the leaf-2 descriptors otherwise.
 */
#include "iir/IIRCore.h"

#include "iir/IIRVariants.h"

#include <atomic>
#include <cpuid.h>
#include <cstdint>
#include <cstdlib>

// The process-wide facts below are written without locks: concurrent first
// calls compute the same values from the same processor. Each cache is
// published value first and "valid" second, so a reader that sees it valid
// also sees the value. Relaxed and release/acquire atomics compile to plain
// moves on x86.

namespace {

// Wraps the real processor in the probe's function-pointer shape; leaf and subleaf go in as eax
// and ecx.
void processorCpuid(uint32_t leaf, uint32_t subleaf, FltCpuidRegs* out)
{
    __cpuid_count(leaf, subleaf, out->eax, out->ebx, out->ecx, out->edx);
}

uint64_t processorXgetbv(uint32_t xcr)
{
    uint32_t lo = 0;
    uint32_t hi = 0;
    // XGETBV takes the register number in ecx and returns its value split across edx:eax; the
    // halves are joined into one 64-bit value below.
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(xcr));
    return (uint64_t(hi) << 32) | lo;
}

// The default probe, which fltTestSetCpuProbe restores when given null.
const FltCpuProbe kProcessorProbe{processorCpuid, processorXgetbv, avx512_ownAvx512Sequence};

std::atomic<const FltCpuProbe*> gProbe{&kProcessorProbe};

// Detected mask and its valid flag: the value is written first and the flag second with release;
// readers load the flag first with acquire.
std::atomic<uint64_t> gDetectedMask{0};
std::atomic<int32_t> gDetectedValid{0};
// Starts as MMX, SSE and SSE2 until ownSetCpuFeaturesAndIdx or fltSetCpuFeaturesMask stores
// another mask; fltTestSetCpuProbe restores this value.
std::atomic<uint64_t> gEnabledMask{kFltMMX | kFltSSE | kFltSSE2};
// Size -1 with status 1 means not yet computed; a size of 0 or more is a finished answer whose
// status is in gCacheStatus.
std::atomic<int32_t> gCacheSize{-1};
std::atomic<int32_t> gCacheStatus{1};  // 1: not yet computed

// Leaf-2 cache descriptors: (code, size in bytes), by decreasing size, ended by code 0.
constexpr uint32_t KB = 1024;
constexpr uint32_t MB = 1024 * 1024;
constexpr uint32_t kCacheDescriptors[][2] = {
    {0xEC, 24 * MB}, {0xEB, 18 * MB}, {0x4D, 16 * MB}, {0xEA, 12 * MB}, {0x4C, 12 * MB},
    {0xE4, 8 * MB},  {0xDE, 8 * MB},  {0x4B, 8 * MB},  {0x47, 8 * MB},  {0x4E, 6 * MB},
    {0x4A, 6 * MB},  {0xE3, 4 * MB},  {0xDD, 4 * MB},  {0xD8, 4 * MB},  {0x49, 4 * MB},
    {0x29, 4 * MB},  {0x46, 4 * MB},  {0x48, 3 * MB},  {0xE2, 2 * MB},  {0xDC, 2 * MB},
    {0xD7, 2 * MB},  {0xD2, 2 * MB},  {0x25, 2 * MB},  {0x7D, 2 * MB},  {0x85, 2 * MB},
    {0x45, 2 * MB},  {0xD6, 1 * MB},  {0xD1, 1 * MB},  {0x23, 1 * MB},  {0x87, 1 * MB},
    {0x7C, 1 * MB},  {0x78, 1 * MB},  {0x84, 1 * MB},  {0x44, 1 * MB},  {0xD0, 512 * KB},
    {0x22, 512 * KB}, {0x7B, 512 * KB}, {0x80, 512 * KB}, {0x86, 512 * KB}, {0x3E, 512 * KB},
    {0x7F, 512 * KB}, {0x83, 512 * KB}, {0x43, 512 * KB}, {0x3D, 384 * KB}, {0x21, 256 * KB},
    {0x7A, 256 * KB}, {0x82, 256 * KB}, {0x3C, 256 * KB}, {0x3F, 256 * KB}, {0x42, 256 * KB},
    {0x3A, 192 * KB}, {0x79, 128 * KB}, {0x39, 128 * KB}, {0x3B, 128 * KB}, {0x41, 128 * KB},
    {0, 0}};
// Counts the rows without the closing {0, 0}, so no lookup bounded by it can match a zero
// descriptor byte.
constexpr int32_t kCacheDescriptorRows = int32_t(sizeof(kCacheDescriptors) / sizeof(kCacheDescriptors[0])) - 1;

bool bit(uint32_t reg, int b)
{
    return ((reg >> b) & 1u) != 0;
}

// One row of the feature table: mask bit, register of a CPUID query, bit in it.
struct FeatureRow {
    int maskBit;
    // A pointer to member, so one table can name eax, ebx, ecx or edx of the same query.
    uint32_t FltCpuidRegs::*reg;
    int regBit;
};

constexpr FeatureRow kLeaf1Features[] = {
    {0, &FltCpuidRegs::edx, 23},  {1, &FltCpuidRegs::edx, 25},  {2, &FltCpuidRegs::edx, 26},
    {3, &FltCpuidRegs::ecx, 0},   {4, &FltCpuidRegs::ecx, 9},   {5, &FltCpuidRegs::ecx, 22},
    {6, &FltCpuidRegs::ecx, 19},  {7, &FltCpuidRegs::ecx, 20},  {8, &FltCpuidRegs::ecx, 28},
    {10, &FltCpuidRegs::ecx, 25}, {11, &FltCpuidRegs::ecx, 1},  {13, &FltCpuidRegs::ecx, 30},
    {14, &FltCpuidRegs::ecx, 29}};

constexpr FeatureRow kLeaf7Features[] = {
    {16, &FltCpuidRegs::ebx, 19}, {17, &FltCpuidRegs::ebx, 18}, {19, &FltCpuidRegs::ebx, 29},
    {21, &FltCpuidRegs::ebx, 28}, {22, &FltCpuidRegs::ebx, 27}, {23, &FltCpuidRegs::ebx, 26},
    {24, &FltCpuidRegs::ebx, 30}, {25, &FltCpuidRegs::ebx, 17}, {26, &FltCpuidRegs::ebx, 31},
    {27, &FltCpuidRegs::ecx, 1},  {28, &FltCpuidRegs::ebx, 14}, {29, &FltCpuidRegs::edx, 3},
    {30, &FltCpuidRegs::edx, 2},  {32, &FltCpuidRegs::ebx, 21}, {34, &FltCpuidRegs::ecx, 14},
    {35, &FltCpuidRegs::ecx, 12}};

// Sets maskBit for each row whose register bit is set; the rows are independent, so their order
// does not matter.
template <size_t Rows>
uint64_t featuresOf(const FeatureRow (&rows)[Rows], const FltCpuidRegs& regs)
{
    uint64_t mask = 0;
    for (const FeatureRow& row : rows)
        if (bit(regs.*(row.reg), row.regBit))
            mask |= 1ull << row.maskBit;
    return mask;
}

// Reads the processor's features through the probe. The operating system's
// register state (XCR0) is checked before any AVX-512 instruction runs: on a
// system that does not save the AVX-512 state such an instruction would fault.
uint64_t ownGetMaskFeatures(const FltCpuProbe& probe)
{
    // Leaf 0 gives the highest standard leaf and leaf 0x80000000 the highest extended leaf; both
    // gate the queries below.
    FltCpuidRegs leaf0{}, leafExt{}, leaf1{};
    probe.cpuid(0, 0, &leaf0);
    probe.cpuid(0x80000000u, 0, &leafExt);
    probe.cpuid(1, 0, &leaf1);

    uint64_t mask = featuresOf(kLeaf1Features, leaf1);
    const bool osxsave = bit(leaf1.ecx, 27);
    // XGETBV is read only when OSXSAVE is set, as the probe requires; otherwise xcr0 stays 0 and
    // every OS-state test below fails.
    const uint64_t xcr0 = osxsave ? probe.xgetbv(0) : 0;
    // The AVX state counts as saved only with leaf-1 ecx bit 28 and XCR0 bits 1 and 2 both set
    // (0x6).
    if (osxsave && bit(leaf1.ecx, 28) && (xcr0 & 0x6) == 0x6)
        mask |= kFltAVXOsState;

    if (leaf0.eax >= 7) {
        FltCpuidRegs leaf7{};
        probe.cpuid(7, 0, &leaf7);
        // The AVX-512 state (opmask, upper ZMM halves, ZMM16-31) builds on the
        // SSE and AVX state, so all five XCR0 bits must be set.
        const bool avx512State = osxsave && (xcr0 & 0xE6) == 0xE6;
        if (avx512State) {
            if (bit(leaf7.ebx, 16))
                mask |= probe.avx512Sequence();
            mask |= kFltAVX512OsState;
        }
        // kFltAVX512F reflects the processor alone; ownSetCpuFeaturesAndIdx strips AVX-512
        // requests when kFltAVX512OsState is missing.
        if (bit(leaf7.ebx, 16))
            mask |= kFltAVX512F;
        mask |= featuresOf(kLeaf7Features, leaf7);
        // kFltAVX2FmaBmi needs all four bits together; if any one is missing, it stays clear.
        if (bit(leaf1.ecx, 12) && bit(leaf7.ebx, 5) && bit(leaf7.ebx, 3) && bit(leaf7.ebx, 8))
            mask |= kFltAVX2FmaBmi;
    }
    // Extended leaf 0x80000001 is queried only when the highest extended leaf reaches it.
    if (leafExt.eax >= 0x80000001u) {
        FltCpuidRegs ext1{};
        probe.cpuid(0x80000001u, 0, &ext1);
        if (bit(ext1.ecx, 8))
            mask |= 1ull << 18;
    }
    if (((leaf1.eax >> 4) & 0xFF) == 0xB1)
        mask |= 1ull << 31;
    return mask;
}

uint64_t detectedMask()
{
    // The acquire load pairs with the release store of the flag, so the relaxed mask read that
    // follows sees the published value.
    if (gDetectedValid.load(std::memory_order_acquire) != 0)
        return gDetectedMask.load(std::memory_order_relaxed);
    // Concurrent first callers may each run detection; they all store the same mask.
    const uint64_t mask = ownGetMaskFeatures(*gProbe.load(std::memory_order_acquire));
    gDetectedMask.store(mask, std::memory_order_relaxed);
    gDetectedValid.store(1, std::memory_order_release);
    return mask;
}

// A row of the variant choice: condition on the requested mask, index, required mask.
struct VariantRow {
    uint64_t condition;
    int32_t index;
    uint64_t required;
};

// Rows run from the widest variant down, and the first row whose condition bits are all requested
// wins; the last row's condition 0 matches anything.
constexpr VariantRow kVariantRows[] = {
    {kFltAVX512F | kFltAVX512CD | kFltAVX512BW | kFltAVX512DQ | kFltAVX512VL, 3, 0x73081DF},
    {kFltAVX512F | kFltAVX512CD | kFltAVX512ER | kFltAVX512PF, 2, 0xF081DF},
    {kFltAVX2FmaBmi, 2, 0x81DF},
    {kFltAVX, 1, 0x1DF},
    {kFltSSE42, 0, 0xDF},
    {kFltSSE41, 0, 0x5F},
    {kFltMOVBE, 0, 0x3F},
    {kFltSSSE3, 0, 0x1F},
    {kFltSSE3, 0, 0xF},
    {kFltSSE2, 0, 0x7},
    {kFltSSE, 0, 0x3},  // this row and the fallback: no SSE2
    {0, 0, 0x1}};

// The AVX-512 bits a request may carry: bits 20 to 27, 29, 30, 34 and 35.
constexpr uint64_t kAvx512RequestBits =
    (0xFFull << 20) | (1ull << 29) | (1ull << 30) | (1ull << 34) | (1ull << 35);

}  // namespace

int32_t fltGetCpuFeatures(uint64_t* mask, FltCpuidRegs* regs)
{
    // A null mask returns -8 before any detection.
    if (mask == nullptr)
        return -8;
    // The leaf-1 registers are read through the probe on each call; only the mask is cached.
    if (regs != nullptr)
        fltCpuid(1, 0, regs);
    *mask = detectedMask();
    return 0;
}

int32_t fltSetCpuFeaturesMask(uint64_t mask)
{
    gEnabledMask.store(mask, std::memory_order_relaxed);
    return 0;
}

int32_t ownSetCpuFeaturesAndIdx(uint64_t requested, int32_t* index)
{
    uint64_t r = requested;
    int32_t override = 0;
    // A forced request makes the enabled mask the detected one and marks it valid, with no
    // OS-state or presence checks, so override stays 0.
    if ((r & kFltForceRequested) != 0) {
        r &= ~uint64_t(kFltForceRequested);
        gDetectedMask.store(gEnabledMask.load(std::memory_order_relaxed), std::memory_order_relaxed);
        gDetectedValid.store(1, std::memory_order_release);
    } else {
        const uint64_t detected = detectedMask();
        // Without the saved AVX state, both AVX requests are removed and 49 is reported.
        if ((r & (kFltAVX | kFltAVX2FmaBmi)) != 0 && (detected & kFltAVXOsState) == 0) {
            r &= ~uint64_t(kFltAVX | kFltAVX2FmaBmi);
            override = kFltStsFeatureNotEnabled;
        }
        // Without the saved AVX-512 state, every AVX-512 request bit is removed and 49 is
        // reported.
        if ((r & kAvx512RequestBits) != 0 && (detected & kFltAVX512OsState) == 0) {
            r &= ~kAvx512RequestBits;
            override = kFltStsFeatureNotEnabled;
        }
        // Bits that are requested but not detected stay in r, yet they still report 49.
        if ((r & ~detected) != 0)
            override = kFltStsFeatureNotEnabled;
    }

    const int32_t rows = int32_t(sizeof(kVariantRows) / sizeof(kVariantRows[0]));
    int32_t row = 0;
    // The search is bounded at rows - 1 so that it ends on the fallback row. Example: r = 0x7
    // (MMX, SSE, SSE2) fails every row above the SSE2 row, which matches with required 0x7, so the
    // status is 0 and the index 0.
    while (row < rows - 1 && (r & kVariantRows[row].condition) != kVariantRows[row].condition)
        ++row;
    const uint64_t required = kVariantRows[row].required;
    // 51 when r lacks a bit that the chosen row requires.
    int32_t status = (r & required) != required ? kFltStsFeatureMissing : 0;
    // The SSE row and the fallback report 36 instead, replacing 51; r = 0x3 reaches the SSE row.
    if (row >= rows - 2)
        status = kFltStsNoSSE2OrNoCacheQuery;
    // The stored enabled mask always includes the row's required bits, even ones that r lacked.
    fltSetCpuFeaturesMask(r | required);
    // A 49 from the filtering above takes precedence over 36 and 51.
    if (override != 0)
        status = override;
    *index = kVariantRows[row].index;
    return status;
}

bool fltIsReferenceVendor()
{
    FltCpuidRegs leaf0{};
    fltCpuid(0, 0, &leaf0);
    // Compares the three leaf-0 vendor registers, in ebx, edx, ecx order, with fixed values.
    return leaf0.ebx == 0x756E6547u && leaf0.edx == 0x49656E69u && leaf0.ecx == 0x6C65746Eu;
}

void fltCpuid(uint32_t leaf, uint32_t subleaf, FltCpuidRegs* out)
{
    // Goes through the installed probe, so a test probe also answers the vendor and cache queries.
    gProbe.load(std::memory_order_acquire)->cpuid(leaf, subleaf, out);
}

int32_t ownGetCacheSize(int32_t rows)
{
    FltCpuidRegs leaf2{};
    fltCpuid(2, 0, &leaf2);
    // The low byte of leaf-2 eax must be 1; any other value gives -1.
    if ((leaf2.eax & 0xFF) != 1)
        return -1;
    uint8_t bytes[16] = {};
    int count = 0;
    const uint32_t regs[4] = {leaf2.eax, leaf2.ebx, leaf2.ecx, leaf2.edx};
    for (int r = 0; r < 4; ++r) {
        // A register with bit 31 set carries no descriptors and is skipped.
        if (bit(regs[r], 31))
            continue;
        // The low byte of eax is the count checked above, not a descriptor, so at most 15 bytes
        // are gathered.
        for (int b = (r == 0 ? 1 : 0); b < 4; ++b)
            bytes[count++] = uint8_t(regs[r] >> (8 * b));
    }
    // rows is clamped to the table; scanning in table order, by decreasing size, makes the first
    // match the largest cache named.
    const int32_t limit = rows < kCacheDescriptorRows ? rows : kCacheDescriptorRows;
    for (int32_t row = 0; row < limit; ++row)
        for (int i = 0; i < count; ++i)
            if (bytes[i] == kCacheDescriptors[row][0])
                return int32_t(kCacheDescriptors[row][1]);
    return -1;
}

int32_t fltGetMaxCacheSizeB(int32_t* size)
{
    if (size == nullptr)
        return -8;
    const int32_t cached = gCacheSize.load(std::memory_order_acquire);
    // The acquire load pairs with the release store of the size, so the status read after it
    // belongs to that answer.
    if (cached >= 0) {
        *size = cached;
        return gCacheStatus.load(std::memory_order_relaxed);
    }
    const int32_t cachedStatus = gCacheStatus.load(std::memory_order_relaxed);
    // Size -1 with a status other than 1 is the cached 36 result.
    if (cachedStatus != 1) {
        *size = cached;
        return cachedStatus;
    }

    FltCpuidRegs leaf0{};
    fltCpuid(0, 0, &leaf0);
    // Needs leaf 2 and the reference vendor; otherwise status 36 is cached and the stored size
    // stays -1.
    if (leaf0.eax < 2 || !fltIsReferenceVendor()) {
        gCacheStatus.store(kFltStsNoSSE2OrNoCacheQuery, std::memory_order_relaxed);
        *size = -1;
        return kFltStsNoSSE2OrNoCacheQuery;
    }

    int64_t largest = 0;
    if (leaf0.eax < 4) {
        // A highest leaf of 2 or 3 uses the descriptor lookup; no match counts as 0.
        largest = ownGetCacheSize(kCacheDescriptorRows);
        if (largest < 0)
            largest = 0;
    } else {
        // Walks the subleaves of leaf 4 until type 0 ends the list, at most 32 of them.
        for (uint32_t sub = 0; sub < 32; ++sub) {
            FltCpuidRegs leaf4{};
            fltCpuid(4, sub, &leaf4);
            const uint32_t type = leaf4.eax & 0x1F;
            if (type == 0)
                break;
            if (type == 2)  // instruction cache
                continue;
            // Formed in 64 bits: a product of four 10- to 32-bit fields must not wrap.
            const int64_t bytes = int64_t((leaf4.ebx >> 22) + 1) * (((leaf4.ebx >> 12) & 0x3FF) + 1) *
                                  ((leaf4.ebx & 0xFFF) + 1) * (int64_t(leaf4.ecx) + 1);
            if (bytes > largest)
                largest = bytes;
        }
        // Clamped so the value fits the int32_t result.
        if (largest > INT32_MAX)
            largest = INT32_MAX;
    }
    // When no data or unified cache is found (largest 0), the result is 37 with size 0, and this
    // is cached too.
    const int32_t status = largest == 0 ? kFltStsNoCacheFound : 0;
    // The status is stored before the size, so a reader that sees the released size also sees this
    // status.
    gCacheStatus.store(status, std::memory_order_relaxed);
    gCacheSize.store(int32_t(largest), std::memory_order_release);
    *size = int32_t(largest);
    return status;
}

void* fltMalloc(int32_t size)
{
    // Rejects sizes that leave no room for the 72 extra bytes within the int32_t range.
    if (size <= 0 || size >= INT32_MAX - 71)
        return nullptr;
    auto* start = static_cast<uint8_t*>(std::malloc(size_t(size) + 72));
    if (start == nullptr)
        return nullptr;
    // Rounds start + 8 up to a multiple of 64, so at least 8 bytes precede the block for the saved
    // pointer and at most 71 are skipped. Example: start 0x1000 gives block 0x1040; start 0x1038
    // also gives 0x1040, with the pointer stored at 0x1038.
    auto* block = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(start) + 71) & ~uintptr_t(63));
    // The malloc address sits in the slot just before the block, where fltFree reads it.
    reinterpret_cast<void**>(block)[-1] = start;
    return block;
}

void fltFree(void* ptr)
{
    if (ptr != nullptr)
        std::free(static_cast<void**>(ptr)[-1]);
}

void* fltAlignPtr(void* ptr, int32_t alignment)
{
    // alignment must be a power of two for this mask. Example: 0x1005 with 16 gives (0x1005 + 0xF)
    // & ~0xF = 0x1010; an already aligned pointer comes back unchanged.
    const auto mask = uintptr_t(alignment) - 1;
    return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(ptr) + mask) & ~mask);
}

void fltTestSetCpuProbe(const FltCpuProbe* probe)
{
    // The probe is published first; each cache then returns to its initial value, so the next
    // query reads the new probe.
    gProbe.store(probe != nullptr ? probe : &kProcessorProbe, std::memory_order_release);
    gDetectedValid.store(0, std::memory_order_relaxed);
    gDetectedMask.store(0, std::memory_order_relaxed);
    gEnabledMask.store(kFltMMX | kFltSSE | kFltSSE2, std::memory_order_relaxed);
    gCacheStatus.store(1, std::memory_order_relaxed);
    gCacheSize.store(-1, std::memory_order_relaxed);
}

uint64_t fltTestEnabledCpuFeatures()
{
    return gEnabledMask.load(std::memory_order_relaxed);
}
