// Processor detection, the choice of the variant, the lazy dispatch of the
// entry points (including concurrent first calls), the cache-size
// query and the aligned allocation.
#include "FakeProcessor.h"
#include "IIRTestSupport.h"

#include "iir/IIRDispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>

using namespace iirtest;
using F = Feature;

namespace {

// ---- Detection ----

uint64_t detect(FakeCpu& cpu)
{
    // The FakeProcessor lives only for this call; its destructor removes the probe and resets the
    // variant index once the mask has been read.
    FakeProcessor fake(cpu);
    uint64_t mask = 0;
    EXPECT_EQ(fltGetCpuFeatures(&mask, nullptr), 0);
    return mask;
}

TEST(CpuFeatures, EachCpuidBitSetsItsMaskBit)
{
    // Each row names a CPUID leaf, the register within it, the bit to set and the single mask bit
    // that bit alone must produce.
    struct Row {
        uint32_t leaf;  // 1, 7 or 0x80000001
        uint32_t FltCpuidRegs::*reg;
        int bit;
        int maskBit;
    };
    const Row rows[] = {
        {1, &FltCpuidRegs::edx, 23, 0},  {1, &FltCpuidRegs::edx, 25, 1},  {1, &FltCpuidRegs::edx, 26, 2},
        {1, &FltCpuidRegs::ecx, 0, 3},   {1, &FltCpuidRegs::ecx, 9, 4},   {1, &FltCpuidRegs::ecx, 22, 5},
        {1, &FltCpuidRegs::ecx, 19, 6},  {1, &FltCpuidRegs::ecx, 20, 7},  {1, &FltCpuidRegs::ecx, 28, 8},
        {1, &FltCpuidRegs::ecx, 25, 10}, {1, &FltCpuidRegs::ecx, 1, 11},  {1, &FltCpuidRegs::ecx, 30, 13},
        {1, &FltCpuidRegs::ecx, 29, 14}, {7, &FltCpuidRegs::ebx, 19, 16}, {7, &FltCpuidRegs::ebx, 18, 17},
        {0x80000001, &FltCpuidRegs::ecx, 8, 18}, {7, &FltCpuidRegs::ebx, 29, 19}, {7, &FltCpuidRegs::ebx, 16, 20},
        {7, &FltCpuidRegs::ebx, 28, 21}, {7, &FltCpuidRegs::ebx, 27, 22}, {7, &FltCpuidRegs::ebx, 26, 23},
        {7, &FltCpuidRegs::ebx, 30, 24}, {7, &FltCpuidRegs::ebx, 17, 25}, {7, &FltCpuidRegs::ebx, 31, 26},
        {7, &FltCpuidRegs::ecx, 1, 27},  {7, &FltCpuidRegs::ebx, 14, 28}, {7, &FltCpuidRegs::edx, 3, 29},
        {7, &FltCpuidRegs::edx, 2, 30},  {7, &FltCpuidRegs::ebx, 21, 32}, {7, &FltCpuidRegs::ecx, 14, 34},
        {7, &FltCpuidRegs::ecx, 12, 35}};
    for (const Row& row : rows) {
        FakeCpu cpu;  // no OSXSAVE: XGETBV must not run
        // Leaf values other than 1 and 7 select the extended leaf 0x80000001.
        FltCpuidRegs& regs = row.leaf == 1 ? cpu.leaf1 : row.leaf == 7 ? cpu.leaf7 : cpu.ext1;
        regs.*(row.reg) |= 1u << row.bit;
        // The comparison is exact, so any extra bit, such as a combined flag, fails the row.
        EXPECT_EQ(detect(cpu), 1ull << row.maskBit) << "mask bit " << row.maskBit;
        EXPECT_EQ(cpu.xgetbvCalls, 0);
    }
}

TEST(CpuFeatures, CombinedBitsNeedEveryPartAndTheOperatingSystemState)
{
    // A combined bit needs all of its parts: AVX2, FMA, BMI1 and BMI2 give kFltAVX2FmaBmi, and
    // dropping BMI2 alone clears it.
    FakeCpu avx2 = FakeCpu::with({F::FMA, F::AVX2, F::BMI1, F::BMI2});
    EXPECT_NE(detect(avx2) & kFltAVX2FmaBmi, 0u);
    FakeCpu noBmi2 = FakeCpu::with({F::FMA, F::AVX2, F::BMI1});
    EXPECT_EQ(detect(noBmi2) & kFltAVX2FmaBmi, 0u);

    // AVX register state: OSXSAVE, AVX and XCR0 bits 1 and 2.
    FakeCpu avx = FakeCpu::with({F::AVX}, 0x7);
    EXPECT_NE(detect(avx) & kFltAVXOsState, 0u);
    // XCR0 0x3 clears bit 2, so the AVX state bit stays off even though AVX is reported.
    FakeCpu noYmm = FakeCpu::with({F::AVX}, 0x3);
    EXPECT_EQ(detect(noYmm) & kFltAVXOsState, 0u);
    // With XCR0 0, FakeCpu::with also leaves OSXSAVE unset, so detection must not run XGETBV at
    // all.
    FakeCpu noOsxsave = FakeCpu::with({F::AVX}, 0);
    EXPECT_EQ(detect(noOsxsave) & (kFltAVXOsState | kFltAVX512OsState), 0u);
    EXPECT_EQ(noOsxsave.xgetbvCalls, 0);

    // Family 11, model 1.
    FakeCpu model = FakeCpu::with({});
    // 0xB10 puts 0xB in the family field (bits 8 to 11) and 1 in the model field (bits 4 to 7);
    // this pair alone sets mask bit 31.
    model.leaf1.eax = 0xB10;
    EXPECT_NE(detect(model) & (1ull << 31), 0u);
}

// The AVX-512 instruction sequence of the detection runs only once XCR0 says
// the operating system saves the AVX-512 state; otherwise it would fault.
TEST(CpuFeatures, TheAvx512SequenceRunsOnlyWithTheOperatingSystemState)
{
    // 0xE7 sets XCR0 bits 0, 1, 2, 5, 6 and 7.
    FakeCpu enabled = FakeCpu::with({F::AVX, F::AVX512F}, 0xE7);
    const uint64_t mask = detect(enabled);
    EXPECT_EQ(enabled.sequenceRuns, 1);
    EXPECT_NE(mask & kFltAVX512F, 0u);
    EXPECT_NE(mask & kFltAVX512OsState, 0u);

    // Each value lacks at least one bit of 0xE7: 0x7 lacks 5 to 7, 0xE1 lacks 1 and 2, 0x67 lacks
    // 7 and 0xA7 lacks 6. The CPUID bit kFltAVX512F is still reported; only the OS-state bit and
    // the sequence are withheld.
    for (uint64_t xcr0 : {0x7ull, 0xE1ull, 0x67ull, 0xA7ull}) {
        FakeCpu disabled = FakeCpu::with({F::AVX, F::AVX512F}, xcr0);
        const uint64_t m = detect(disabled);
        EXPECT_EQ(disabled.sequenceRuns, 0) << std::hex << xcr0;
        EXPECT_NE(m & kFltAVX512F, 0u);
        EXPECT_EQ(m & kFltAVX512OsState, 0u) << std::hex << xcr0;
    }
}

TEST(CpuFeatures, LeavesBeyondTheHighestAreNotRead)
{
    FakeCpu cpu = FakeCpu::with({}, 0xE7);
    cpu.leaf7.ebx = cpu.leaf7.ecx = cpu.leaf7.edx = 0xFFFFFFFFu;
    cpu.ext1.ecx = 0xFFFFFFFFu;
    // Leaf 0 reports 6 as the highest standard leaf and 0x80000000 reports no extended leaf above
    // itself, so the all-ones leaf 7 and 0x80000001 registers must be ignored. OSXSAVE without AVX
    // adds nothing, which leaves only MMX.
    cpu.leaf0.eax = 6;
    cpu.ext0.eax = 0x80000000u;
    EXPECT_EQ(detect(cpu), kFltMMX);
}

TEST(CpuFeatures, DetectionIsCachedAndNullIsRefused)
{
    FakeCpu cpu = FakeCpu::with({F::SSE, F::SSE2});
    FakeProcessor fake(cpu);
    uint64_t first = 0;
    uint64_t second = 0;
    FltCpuidRegs regs{};
    EXPECT_EQ(fltGetCpuFeatures(nullptr, nullptr), -8);
    ASSERT_EQ(fltGetCpuFeatures(&first, nullptr), 0);
    // The mask is cached after the first call. The second call therefore issues one CPUID, the
    // leaf 1 query whose edx is copied to the caller's registers.
    const int calls = cpu.cpuidCalls;
    ASSERT_EQ(fltGetCpuFeatures(&second, &regs), 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(cpu.cpuidCalls, calls + 1);  // only the query for the caller's registers
    EXPECT_EQ(regs.edx, cpu.leaf1.edx);
}

// ---- The variant choice ----

struct ChoiceCase {
    const char* name;
    FakeCpu cpu;
    // The index fltInit should store and the status it should return.
    int32_t index;
    int32_t status;
};

// The SSE features up to SSE4.2, which cpuWith adds to every set.
const std::initializer_list<Feature> kSse42 = {F::SSE, F::SSE2, F::SSE3, F::SSSE3, F::SSE41, F::SSE42};

// ORs in the leaf 1 and leaf 7 registers of one single-feature FakeCpu per feature. Each of those
// also carries MMX and, when xcr0 is nonzero, OSXSAVE, so the result has them too. Vendor and leaf
// limits come from FakeCpu::with({}).
FakeCpu cpuWith(std::initializer_list<Feature> more, uint64_t xcr0 = 0xE7)
{
    std::vector<Feature> all(kSse42.begin(), kSse42.end());
    all.insert(all.end(), more.begin(), more.end());
    FakeCpu cpu = FakeCpu::with({}, xcr0);
    for (Feature f : all) {
        const FakeCpu one = FakeCpu::with({f}, xcr0);
        cpu.leaf1.ecx |= one.leaf1.ecx;
        cpu.leaf1.edx |= one.leaf1.edx;
        cpu.leaf7.ebx |= one.leaf7.ebx;
    }
    return cpu;
}

TEST(VariantChoice, EveryRowOfTheTableGivesItsIndexAndStatus)
{
    const std::initializer_list<Feature> avx2 = {F::AVX, F::FMA, F::AVX2, F::BMI1, F::BMI2};
    const std::initializer_list<Feature> server = {F::AVX,      F::FMA,      F::AVX2,     F::BMI1,    F::BMI2,
                                                   F::AVX512F, F::AVX512CD, F::AVX512BW, F::AVX512DQ, F::AVX512VL};
    const std::initializer_list<Feature> phi = {F::AVX,     F::FMA,      F::AVX2,     F::BMI1,
                                                F::BMI2,    F::AVX512F,  F::AVX512CD, F::AVX512ER, F::AVX512PF};
    const std::initializer_list<Feature> phiNoBmi = {F::AVX,      F::FMA,      F::AVX2,     F::BMI1,
                                                     F::AVX512F, F::AVX512CD, F::AVX512ER, F::AVX512PF};
    // Index 3 needs AVX-512 F, CD, BW, DQ and VL with their OS state, 2 the AVX2 set and 1 AVX.
    // Status 49 marks features whose state XCR0 withholds, and the index then falls back. 51 marks
    // a gap: SSE4.2 missing under AVX, SSSE3 under SSE4.1, or BMI2 under the ER PF set. 36 marks a
    // processor below SSE2, and 20 another vendor, whose index is still chosen.
    std::vector<ChoiceCase> cases = {
        {"AVX-512 F CD BW DQ VL", cpuWith(server), 3, 0},
        {"AVX-512 without its OS state", cpuWith(server, 0x7), 2, 49},
        {"AVX-512 F CD ER PF with AVX2", cpuWith(phi), 2, 0},
        {"AVX-512 F CD ER PF without BMI2", cpuWith(phiNoBmi), 2, 51},
        {"AVX2 FMA BMI", cpuWith(avx2), 2, 0},
        {"AVX2 without the AVX OS state", cpuWith(avx2, 0x3), 0, 49},
        {"AVX", cpuWith({F::AVX}), 1, 0},
        {"AVX without its OS state", cpuWith({F::AVX}, 0x3), 0, 49},
        {"SSE4.2", cpuWith({}), 0, 0},
        {"SSE4.1", FakeCpu::with({F::SSE, F::SSE2, F::SSE3, F::SSSE3, F::SSE41}), 0, 0},
        {"MOVBE", FakeCpu::with({F::SSE, F::SSE2, F::SSE3, F::SSSE3, F::MOVBE}), 0, 0},
        {"SSSE3", FakeCpu::with({F::SSE, F::SSE2, F::SSE3, F::SSSE3}), 0, 0},
        {"SSE3", FakeCpu::with({F::SSE, F::SSE2, F::SSE3}), 0, 0},
        {"SSE2", FakeCpu::with({F::SSE, F::SSE2}), 0, 0},
        {"SSE only", FakeCpu::with({F::SSE}), 0, 36},
        {"MMX only", FakeCpu::with({}), 0, 36},
        {"AVX without SSE4.2", FakeCpu::with({F::SSE, F::SSE2, F::SSE3, F::SSSE3, F::SSE41, F::AVX}), 1, 51},
        {"SSE4.1 without SSSE3", FakeCpu::with({F::SSE, F::SSE2, F::SSE3, F::SSE41}), 0, 51},
        {"AVX-512 of another vendor", cpuWith(server).otherVendor(), 3, 20},
        {"SSE4.2 of another vendor", cpuWith({}).otherVendor(), 0, 20},
    };
    for (ChoiceCase& c : cases) {
        FakeProcessor fake(c.cpu);
        // This clears the stored choice after the row's probe is installed, so each row starts
        // unchosen.
        fltTestSetVariantIndex(-1);
        EXPECT_EQ(fltInit(), c.status) << c.name;
        EXPECT_EQ(fltGetVariantIndex(), c.index) << c.name;
    }
}

TEST(VariantChoice, TheEnabledMaskIsTheRequestWithTheRequiredFeatures)
{
    FakeCpu cpu = cpuWith({F::AVX});
    FakeProcessor fake(cpu);
    uint64_t detected = 0;
    ASSERT_EQ(fltGetCpuFeatures(&detected, nullptr), 0);
    int32_t index = -1;
    EXPECT_EQ(ownSetCpuFeaturesAndIdx(detected, &index), 0);
    EXPECT_EQ(index, 1);
    // Feeding back the detected mask gives index 1 for AVX. The enabled mask is the detected one
    // with the bits of 0x1DF added.
    EXPECT_EQ(fltTestEnabledCpuFeatures(), detected | 0x1DF);

    // Bit 63 takes the request as given, without comparing it with the
    // processor, and makes the enabled mask the detected one.
    EXPECT_EQ(ownSetCpuFeaturesAndIdx(kFltForceRequested | 0x81DF, &index), 0);
    EXPECT_EQ(index, 2);
    uint64_t now = 0;
    ASSERT_EQ(fltGetCpuFeatures(&now, nullptr), 0);
    // After the forced request, fltGetCpuFeatures reports the previous enabled mask, detected |
    // 0x1DF. The enabled mask becomes the request without bit 63, 0x81DF, which gives index 2.
    EXPECT_EQ(now, detected | 0x1DF);
    EXPECT_EQ(fltTestEnabledCpuFeatures(), uint64_t(0x81DF));

    // Asking for what the processor lacks gives 49; bits beyond 35 never exist.
    EXPECT_EQ(ownSetCpuFeaturesAndIdx(now | kFltAVX512F, &index), 49);
    EXPECT_EQ(ownSetCpuFeaturesAndIdx(now | (1ull << 40), &index), 49);
}

// ---- Dispatch ----

// The index this process's processor gets.
int32_t processorIndex()
{
    // Clearing the probe makes the real CPUID run. The status is ignored because this machine may
    // get a nonzero one such as 49 or 51, and the index is reset afterwards so that later first
    // calls choose again.
    fltTestSetCpuProbe(nullptr);
    fltTestSetVariantIndex(-1);
    (void)fltInit();
    const int32_t index = fltGetVariantIndex();
    fltTestSetVariantIndex(-1);
    return index;
}

bool cpuinfoHasAll(std::initializer_list<const char*> flags)
{
    // This yields false when the file or its flags line is missing, as off Linux, and the test
    // below then checks only the range 0 to 3.
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        // rfind at position 0 tests only for the prefix.
        if (line.rfind("flags", 0) != 0)
            continue;
        // The flag words follow the colon; only the first flags line is read.
        std::istringstream words(line.substr(line.find(':') + 1));
        std::vector<std::string> have{std::istream_iterator<std::string>(words), {}};
        for (const char* f : flags)
            if (std::find(have.begin(), have.end(), f) == have.end())
                return false;
        return true;
    }
    return false;
}

TEST(Dispatch, ThisProcessorGetsTheWidestVariantItSupports)
{
    const int32_t index = processorIndex();
    ASSERT_GE(index, 0);
    ASSERT_LE(index, 3);
    // Checks go widest first, so an AVX-512 machine is not also required to give 2. Machines with
    // neither set are checked only for the range.
    if (cpuinfoHasAll({"avx512f", "avx512cd", "avx512bw", "avx512dq", "avx512vl"})) {
        EXPECT_EQ(index, 3);
    } else if (cpuinfoHasAll({"avx2", "fma", "bmi1", "bmi2"})) {
        EXPECT_EQ(index, 2);
    }
}

// The first call of any entry point chooses the variant and is then served
// by it.
TEST(Dispatch, TheFirstCallOfEveryEntryPointChoosesTheVariant)
{
    const int32_t expected = processorIndex();
    // With these taps an input of ones gives 1.5 at the second sample, the value the IIR checks
    // expect.
    const std::vector<float> taps32 = {1, 0.5f, 0, 1, 0, 0};
    const std::vector<double> taps64 = {1, 0.5, 0, 1, 0, 0};
    // Both buffers are larger than the state sizes 4920 and 9472 that the size checks expect.
    std::vector<uint8_t> buffer32(8000);
    std::vector<uint8_t> buffer64(16000);
    IIRState_32f* s32 = nullptr;
    IIRState_64f* s64 = nullptr;
    // The states are built through the SSE variant table directly, so they exist before the loop
    // without a dispatched call choosing the variant. The dispatched Init calls later reinitialise
    // them in the same buffers.
    ASSERT_EQ(iirVariantSse.entry.fltsIIRInit_BiQuad_32f(&s32, taps32.data(), 1, nullptr, buffer32.data()), 0);
    ASSERT_EQ(iirVariantSse.entry.fltsIIRInit_BiQuad_64f(&s64, taps64.data(), 1, nullptr, buffer64.data()), 0);
    float f[4] = {1, 1, 1, 1};
    double d[4] = {1, 1, 1, 1};
    float dly32[2];
    double dly64[2];
    int32_t size = 0;

    const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
        {"fltsFree(null)", [] { fltsFree(nullptr); return true; }},
        {"fltsMalloc_8u", [] {
             void* p = fltsMalloc_8u(100);
             const bool ok = p != nullptr && reinterpret_cast<uintptr_t>(p) % 64 == 0;
             fltsFree(p);
             return ok;
         }},
        {"GetStateSize 32f", [&] { return fltsIIRGetStateSize_BiQuad_32f(1, &size) == 0 && size == 4920; }},
        {"GetStateSize 64f", [&] { return fltsIIRGetStateSize_BiQuad_64f(1, &size) == 0 && size == 9472; }},
        {"Init 32f", [&] { return fltsIIRInit_BiQuad_32f(&s32, taps32.data(), 1, nullptr, buffer32.data()) == 0; }},
        {"Init 64f", [&] { return fltsIIRInit_BiQuad_64f(&s64, taps64.data(), 1, nullptr, buffer64.data()) == 0; }},
        {"SetDlyLine 32f", [&] { return fltsIIRSetDlyLine_32f(s32, nullptr) == 0; }},
        {"SetDlyLine 64f", [&] { return fltsIIRSetDlyLine_64f(s64, nullptr) == 0; }},
        {"GetDlyLine 32f", [&] { return fltsIIRGetDlyLine_32f(s32, dly32) == 0 && dly32[0] == 0; }},
        {"GetDlyLine 64f", [&] { return fltsIIRGetDlyLine_64f(s64, dly64) == 0 && dly64[0] == 0; }},
        {"IIR 32f", [&] { return fltsIIR_32f_I(f, 4, s32) == 0 && f[1] == 1.5f; }},
        {"IIR 64f", [&] { return fltsIIR_64f_I(d, 4, s64) == 0 && d[1] == 1.5; }},
        {"IIR2 32f", [&] {
             float a[4] = {1, 1, 1, 1}, b[4] = {1, 1, 1, 1};
             return fltsIIR2_32f_I(a, b, 4, s32, s32) == 0 && a[1] == 1.5f;
         }},
    };
    for (const auto& [name, call] : calls) {
        // Each call starts unchosen, so every entry point in turn must make the choice itself
        // before serving the call.
        fltTestSetVariantIndex(-1);
        EXPECT_TRUE(call()) << name;
        EXPECT_EQ(fltGetVariantIndex(), expected) << name;
    }
}

// Threads racing the first call each initialise and store the same index; no
// interleaving leaves an invalid one, and every call is served correctly.
TEST(DispatchRace, ConcurrentFirstCallsLeaveAValidIndex)
{
    const int32_t expected = processorIndex();
    constexpr int kThreads = 8;
    // Forty rounds of eight threads raise the chance that first calls overlap.
    for (int round = 0; round < 40; ++round) {
        fltTestSetCpuProbe(nullptr);
        fltTestSetVariantIndex(-1);
        // Each thread decrements waiting and spins until it reaches zero, so all eight enter the
        // library nearly together.
        std::atomic<int> waiting{kThreads};
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                waiting.fetch_sub(1);
                while (waiting.load() > 0) {
                }
                int32_t size = 0;
                bool ok = true;
                // t % 3 splits the threads among fltsFree, a size query (16 sections of 64f must
                // give 14144) and a full Init plus filtering run.
                if (t % 3 == 0) {
                    fltsFree(nullptr);
                } else if (t % 3 == 1) {
                    ok = fltsIIRGetStateSize_BiQuad_64f(16, &size) == 0 && size == 14144;
                } else {
                    const float taps[6] = {1, 0, 0, 1, -0.5f, 0};
                    std::vector<uint8_t> buffer(8000);
                    IIRState_32f* state = nullptr;
                    float x[40];
                    std::fill(x, x + 40, 1.0f);
                    ok = fltsIIRInit_BiQuad_32f(&state, taps, 1, nullptr, buffer.data()) == 0 &&
                         fltsIIR_32f_I(x, 40, state) == 0 && x[1] == 1.5f;
                }
                // Failures are counted here and checked after join, not asserted inside the
                // threads.
                const int32_t index = fltGetVariantIndex();
                if (!ok || index < 0 || index > 3)
                    failures.fetch_add(1);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(failures.load(), 0) << "round " << round;
        // After the race the stored index must equal the one an uncontended fltInit gives.
        EXPECT_EQ(fltGetVariantIndex(), expected) << "round " << round;
    }
}

// ---- Cache size ----

FltCpuidRegs cacheLeaf(uint32_t type, uint32_t ways, uint32_t line, uint32_t sets)
{
    // Encodes one leaf 4 subleaf. The type goes in eax. In ebx, ways minus 1 sit from bit 22 and
    // line size minus 1 at the bottom, with the partitions field left 0. Sets minus 1 go in ecx.
    // The expected size is thus ways × line × sets.
    return FltCpuidRegs{type, ((ways - 1) << 22) | (line - 1), sets - 1, 0};
}

TEST(MaxCacheSize, WalksTheCacheLeafForTheLargestDataCache)
{
    FakeCpu cpu = cpuWith({});
    // The type 2 entry, 16 × 64 × 65536, is larger but not counted. Of the type 3 entries, 20 × 64
    // × 24576 = 31457280 bytes wins over 1 MB. The type 0 entry ends the walk before the last,
    // larger one.
    cpu.leaf4 = {cacheLeaf(1, 8, 64, 64), cacheLeaf(2, 16, 64, 65536), cacheLeaf(3, 16, 64, 1024),
                 cacheLeaf(3, 20, 64, 24576), {0, 0, 0, 0}, cacheLeaf(3, 32, 64, 65536)};
    FakeProcessor fake(cpu);
    int32_t size = 0;
    EXPECT_EQ(fltGetMaxCacheSizeB(nullptr), -8);
    EXPECT_EQ(fltGetMaxCacheSizeB(&size), 0);
    EXPECT_EQ(size, 20 * 64 * 24576);  // the instruction cache and what follows type 0 do not count
    // The repeated query must come from the cached size, with no CPUID.
    const int calls = cpu.cpuidCalls;
    EXPECT_EQ(fltGetMaxCacheSizeB(&size), 0);
    EXPECT_EQ(size, 20 * 64 * 24576);
    EXPECT_EQ(cpu.cpuidCalls, calls);
}

TEST(MaxCacheSize, OlderProcessorsNameTheirCachesByDescriptors)
{
    struct Case {
        FltCpuidRegs leaf2;
        int32_t size;
        int32_t status;
    };
    const Case cases[] = {
        {{0x00432C01u, 0x49u, 0, 0}, 4 * 1024 * 1024, 0},        // 0x49 (4 MB) beats 0x43 (512 KB)
        {{0x00410001u, 0x80000049u, 0, 0x3Cu}, 256 * 1024, 0},    // a register with bit 31 holds none
        {{0x00EC0002u, 0, 0, 0}, 0, 37},                          // the iteration count must be 1
        {{0x00000001u, 0x0B0A0908u, 0, 0}, 0, 37},                // no descriptor is known
    };
    for (const Case& c : cases) {
        FakeCpu cpu = cpuWith({});
        // With 3 as the highest leaf, leaf 4 is out of reach and the size must come from the leaf
        // 2 descriptors.
        cpu.leaf0.eax = 3;
        cpu.leaf2 = c.leaf2;
        FakeProcessor fake(cpu);
        // Both calls give the same status and size, and a failing lookup writes 0 over the -5.
        // Leaf 2 is read once, so failures are cached too.
        for (int call = 0; call < 2; ++call) {
            int32_t size = -5;
            EXPECT_EQ(fltGetMaxCacheSizeB(&size), c.status);
            EXPECT_EQ(size, c.size);
        }
        EXPECT_EQ(cpu.leaf2Calls, 1);
    }
}

TEST(MaxCacheSize, AnotherVendorGivesMinusOneEveryTime)
{
    FakeCpu cpu = cpuWith({}).otherVendor();
    FakeProcessor fake(cpu);
    for (int call = 0; call < 3; ++call) {
        int32_t size = 0;
        // Another vendor gets status 36 and size -1 on each call, with neither cache leaf read.
        EXPECT_EQ(fltGetMaxCacheSizeB(&size), 36);
        EXPECT_EQ(size, -1);
    }
    EXPECT_EQ(cpu.leaf2Calls + cpu.leaf4Calls, 0);
}

// ---- Allocation ----

TEST(Allocation, BlocksAreAlignedTo64AndBadSizesGiveNull)
{
    for (int v = 0; v < 4; ++v) {
        // Each of the four variant tables is called directly, bypassing dispatch.
        const IIREntryPoints& e = kVariants[v]->entry;
        EXPECT_EQ(e.fltsMalloc_8u(0), nullptr);
        EXPECT_EQ(e.fltsMalloc_8u(-1), nullptr);
        // A size of zero, a negative size, or one at or near INT32_MAX gives null.
        EXPECT_EQ(e.fltsMalloc_8u(INT32_MAX - 71), nullptr);
        EXPECT_EQ(e.fltsMalloc_8u(INT32_MAX), nullptr);
        for (int32_t size : {1, 63, 64, 65, 4920, 100000}) {
            auto* p = static_cast<uint8_t*>(e.fltsMalloc_8u(size));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
            // Writing each byte checks that the whole requested size is usable.
            std::fill(p, p + size, uint8_t(0xA5));
            e.fltsFree(p);
        }
        e.fltsFree(nullptr);
    }
    alignas(64) uint8_t bytes[256];
    // fltAlignPtr rounds up to the next multiple. Since bytes is 64-aligned, +1 goes to +64, +33
    // with alignment 32 also goes to +64, and an aligned pointer stays put.
    EXPECT_EQ(fltAlignPtr(bytes, 64), bytes);
    EXPECT_EQ(fltAlignPtr(bytes + 1, 64), bytes + 64);
    EXPECT_EQ(fltAlignPtr(bytes + 33, 32), bytes + 64);
}

}  // namespace
