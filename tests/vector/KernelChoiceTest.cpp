// Processor detection, the load-time choice of the kernel class, the alignment
// and lane queries of the five classes, the test hooks that replace the kernel
// object, the control-word access and the denormal guard.

#include "vector/TLMAVX.h"
#include "vector/TLMAVX2FMA.h"
#include "vector/TLMAVX512F.h"
#include "vector/TLMAVXFMA.h"
#include "vector/TLMCPUDetect.h"
#include "vector/TLMSIMDWrapper.h"
#include "vector/TLMSSE41.h"
#include "vector/vTLM.h"
#include "vector/vTLM_dazftzSentry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace
{
/** A processor described by its CPUID leaves and XCR0; counts queries. */
class FakeCPU : public TLMCPUDetect::Source
{
public:
    /** A processor that passes every test up to level (0..9) and has the FMA
        flag as given. */
    FakeCPU(int level, bool fma)
    {
        // Keeps bits only once the level reaches l, so a level-n processor has the flags of every
        // level up to n. For example, level 6 sets leaf 1 ecx bits 0, 9 and 19 and 0x900000, but
        // not bits 27 and 28, which come at level 7.
        auto from = [level](int l, std::uint32_t bits) { return level >= l ? bits : 0u; };
        // Leaf 0 eax is the highest standard leaf. 0xD lets detection read leaves 7 and 0xD, and
        // level 0 reports 0 so no other leaf counts.
        leaves[0] = {level == 0 ? 0u : 0xDu, 0, 0, 0};
        // The FMA flag, ecx bit 12, does not depend on the level. A level-6 processor with fma
        // true must still be detected as 6, as the first test checks for both flag values.
        leaves[1] = {0, 0,
                     from(3, 1u) | from(4, 1u << 9) | from(5, 1u << 19) | from(6, 0x900000u) |
                         from(7, (1u << 27) | (1u << 28)) | (fma ? 1u << 12 : 0u),
                     from(1, 0x3808001u) | from(2, 1u << 26)};
        // Bit 5 of ebx is added at level 8 and bit 16 at level 9. The tests clear these to take a
        // processor back one level.
        leaves[7] = {0, from(8, 1u << 5) | from(9, 1u << 16), 0, 0};
        leaves[0xD] = {from(9, 0x60u), 0, 0, 0};
        // Level 7 enables the low three XCR0 bits. Level 9 adds 0xE0, and the tests below show
        // that 0x3 drops a processor to 6 and 0x7 drops level 9 to 8.
        xcr0 = from(7, 0x7u) | from(9, 0xE0u);
    }

    // Counts every query, including those for leaves it does not hold, and ignores the subleaf. An
    // unknown leaf gives all-zero registers, so its flags read as absent.
    TLMCPUDetect::Registers cpuid(std::uint32_t leaf, std::uint32_t) const override
    {
        ++queries[leaf];
        const auto it = leaves.find(leaf);
        return it == leaves.end() ? TLMCPUDetect::Registers{} : it->second;
    }

    // The same XCR0 value is returned whatever register index is asked for.
    std::uint64_t xgetbv(std::uint32_t) const override { return xcr0; }

    // Public so a test can clear single flags after construction.
    std::map<std::uint32_t, TLMCPUDetect::Registers> leaves;
    std::uint64_t xcr0 = 0;
    // Mutable so the const cpuid can count. Tests read it to see which leaves detection or the
    // kernel choice asked for.
    mutable std::map<std::uint32_t, int> queries;
};

// typeid on a reference to a polymorphic class gives the dynamic class, so two objects compare
// equal exactly when they are of the same most-derived class.
std::type_index classOf(const TLMSIMD& k)
{
    return std::type_index(typeid(k));
}

/** The class of a wide set, which only its factory can name. */
template <TLMSIMD* (*Create)()>
std::type_index wideClass()
{
    // Built once per factory and kept until exit. Later calls reuse the same sample instead of
    // creating a new object.
    static const std::unique_ptr<TLMSIMD> sample(Create());
    return classOf(*sample);
}
// One accessor per wide set; the table in the load-time choice test compares against these.
std::type_index avxClass() { return wideClass<createTLMAVX>(); }
std::type_index avxFmaClass() { return wideClass<createTLMAVXFMA>(); }
std::type_index avx2FmaClass() { return wideClass<createTLMAVX2FMA>(); }
std::type_index avx512fClass() { return wideClass<createTLMAVX512F>(); }

// Each level 0 to 9 must come back unchanged, with the FMA flag on or off, so the FMA flag never
// moves the detected level.
TEST(CPUDetect, EveryLevelFromItsOwnFlags)
{
    // Ten levels times two FMA settings gives twenty processors.
    for (int level = 0; level <= 9; ++level)
        for (const bool fma : {false, true})
            EXPECT_EQ(TLMCPUDetect::detectLevel(FakeCPU(level, fma)), level) << "fma " << fma;
}

TEST(CPUDetect, StopsAtTheFirstMissingFeature)
{
    FakeCPU noOsxsave(9, true);
    // Without bit 27 the AVX level and everything above it fail, even though the AVX2 and AVX-512
    // flags remain set.
    noOsxsave.leaves[1].ecx &= ~(1u << 27);
    EXPECT_EQ(TLMCPUDetect::detectLevel(noOsxsave), 6);

    FakeCPU noYmmState(9, true);
    // XCR0 keeps the low two bits but lacks the third, so the AVX check fails and detection stops
    // at 6.
    noYmmState.xcr0 = 0x3; // the operating system has not enabled AVX state
    EXPECT_EQ(TLMCPUDetect::detectLevel(noYmmState), 6);

    FakeCPU noSse41(9, true);
    noSse41.leaves[1].ecx &= ~(1u << 19);
    // Detection stops at 4 although every higher flag is still present. A missing lower feature
    // caps the level instead of being skipped.
    EXPECT_EQ(TLMCPUDetect::detectLevel(noSse41), 4);

    FakeCPU noAvx2(9, true);
    noAvx2.leaves[7].ebx &= ~(1u << 5);
    // AVX still passes, so the result is 7 even with the AVX-512 flag and state present.
    EXPECT_EQ(TLMCPUDetect::detectLevel(noAvx2), 7);
}

TEST(CPUDetect, Avx512NeedsTheProcessorFlagAndTheOperatingSystemsState)
{
    // The state components alone (leaf 0xD) do not make level 9: an AVX-512
    // kernel would fault with an illegal instruction.
    FakeCPU noOpmaskState(9, true);
    // 0x7 lacks the 0xE0 bits that the level-9 processor adds, so only the operating system's
    // state is missing.
    noOpmaskState.xcr0 = 0x7;
    EXPECT_EQ(TLMCPUDetect::detectLevel(noOpmaskState), 8);

    FakeCPU noAvx512Flag(9, true);
    noAvx512Flag.leaves[7].ebx &= ~(1u << 16);
    EXPECT_EQ(TLMCPUDetect::detectLevel(noAvx512Flag), 8);

    FakeCPU noStateComponents(9, true);
    // XCR0 and the processor flag stay intact; only leaf 0xD's report of the components is
    // cleared.
    noStateComponents.leaves[0xD].eax = 0;
    EXPECT_EQ(TLMCPUDetect::detectLevel(noStateComponents), 8);
}

TEST(CPUDetect, LeavesAboveTheHighestAreNotTrusted)
{
    FakeCPU oldProcessor(9, true);
    // With the highest leaf at 1, leaf 7 must not even be asked for. AVX needs only leaf 1 and
    // XCR0, so the result is 7.
    oldProcessor.leaves[0].eax = 1; // leaves 7 and 0xD hold another leaf's data
    EXPECT_EQ(TLMCPUDetect::detectLevel(oldProcessor), 7);
    EXPECT_EQ(oldProcessor.queries[7], 0);
}

TEST(LoadTimeChoice, ClassForEveryLevelAndFmaFlag)
{
    struct Expected
    {
        int level;
        bool fma;
        std::type_index kernelClass;
    };
    // Without FMA, levels 8 and 9 fall back to the AVX class, not to a set of their own. Levels 5
    // and 6 get the SSE4.1 class whatever the flag.
    const Expected table[] = {
        {9, true, avx512fClass()}, {9, false, avxClass()}, {8, true, avx2FmaClass()},
        {8, false, avxClass()},    {7, true, avxFmaClass()}, {7, false, avxClass()},
        {6, true, typeid(TLMSSE41)},   {6, false, typeid(TLMSSE41)}, {5, true, typeid(TLMSSE41)},
        {5, false, typeid(TLMSSE41)},
    };
    for (const Expected& e : table)
    {
        const FakeCPU cpu(e.level, e.fma);
        const int level = TLMCPUDetect::detectLevel(cpu);
        // The count after detection is the baseline, so the check below measures only the queries
        // the choice itself makes.
        const int leaf1QueriesForDetection = cpu.queries[1];
        // The processor passed here is the one that answers any further queries, so the FMA flag
        // is read from the fake.
        const std::unique_ptr<TLMSIMD> kernels(vTLM_chooseKernels(level, cpu));
        EXPECT_EQ(classOf(*kernels), e.kernelClass) << "level " << e.level << ", fma " << e.fma;
        // Below level 7 the FMA flag is not read.
        EXPECT_EQ(cpu.queries[1] - leaf1QueriesForDetection, e.level >= 7 ? 1 : 0) << "level " << e.level;
    }
}

TEST(LoadTimeChoice, ProcessorsBelowSse41GetNoKernelsAndAnError)
{
    for (int level = 0; level <= 4; ++level)
    {
        const FakeCPU cpu(level, true);
        // The factory signals an unserved level with a null pointer.
        EXPECT_EQ(vTLM_createKernels(level, true), nullptr);
        try
        {
            // chooseKernels throws instead of returning null. If it returned an object anyway, the
            // delete frees it before the failure is recorded.
            delete vTLM_chooseKernels(TLMCPUDetect::detectLevel(cpu), cpu);
            ADD_FAILURE() << "level " << level << " got a kernel object";
        }
        catch (const std::runtime_error& e)
        {
            // The exact message text is compared, not only the exception type.
            EXPECT_STREQ(e.what(), "vTLM: CPU does not support SSE3");
        }
    }
}

/** The expected level of this machine, from the compiler's own detection
    (which also checks the operating system's register state). */
int expectedLevelHere()
{
    // Must run before __builtin_cpu_supports when used outside constructors, so the compiler's
    // processor data is filled in.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        return 9;
    if (__builtin_cpu_supports("avx2"))
        return 8;
    if (__builtin_cpu_supports("avx"))
        return 7;
    // Level 6 needs both features. With only one of them the machine counts as 5 or 4 through the
    // SSE4.1 check below.
    if (__builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("popcnt"))
        return 6;
    return __builtin_cpu_supports("sse4.1") ? 5 : 4;
}

bool hasFmaHere()
{
    // FMA counts only at AVX level or above, just as the load-time choice reads the flag only from
    // level 7.
    return TLMCPUDetect::instrset_detect() >= 7 && __builtin_cpu_supports("fma");
}

class ActiveKernels : public ::testing::Test
{
protected:
    // Restores the load-time object after each test, so an object installed by a test hook does
    // not carry over into later tests.
    void TearDown() override { vTLM_wrapperReset(); }

    // Returns the address of the active object, so tests can tell a newly installed object from
    // the old one by identity as well as by class.
    static const TLMSIMD* active() { return &TLMSIMDWrapper::kernels(); }
};

TEST_F(ActiveKernels, ThisMachinesLevelAndClass)
{
    const int level = TLMCPUDetect::instrset_detect();
    EXPECT_EQ(level, expectedLevelHere());
    // A second call must give the same level.
    EXPECT_EQ(TLMCPUDetect::instrset_detect(), level); // cached
    // The class the choice would make for this machine. The active object must be of that class.
    const std::unique_ptr<TLMSIMD> expected(vTLM_createKernels(level, hasFmaHere()));
    EXPECT_EQ(classOf(*active()), classOf(*expected));
    EXPECT_EQ(vTLM_alignment(), expected->getAlignment());
}

TEST_F(ActiveKernels, TestInitInstallsEachServedClass)
{
    const int detected = TLMCPUDetect::instrset_detect();
    // Only levels this machine can run are installed. Level 5 is the lowest with a kernel set.
    for (int level = 5; level <= detected; ++level)
        for (const bool fma : {false, true})
        {
            // An FMA set is never installed on a machine without FMA, because its code could not
            // run here.
            if (fma && !hasFmaHere())
                continue;
            const TLMSIMD* before = active();
            ASSERT_TRUE(vTLM_vSSETestInit(level, fma));
            const std::unique_ptr<TLMSIMD> expected(vTLM_createKernels(level, fma));
            EXPECT_EQ(classOf(*active()), classOf(*expected)) << "level " << level << ", fma " << fma;
            // Each call replaces the object, so the address changes even when the class stays the
            // same.
            EXPECT_NE(active(), before); // a new object, even of the same class
            EXPECT_EQ(vTLM_alignment(), expected->getAlignment());
            // The wrapper reports 16 float and 8 double lanes whichever class is installed, so the
            // expected values do not depend on the loop.
            EXPECT_EQ(vTLM_getNumParallel(static_cast<const float*>(nullptr)), 16u);
            EXPECT_EQ(vTLM_getNumParallel(static_cast<const double*>(nullptr)), 8u);
        }
}

TEST_F(ActiveKernels, TestInitRefusesLevelsItCannotServe)
{
    // Installs a known object first, so the refusals below can be checked against it.
    ASSERT_TRUE(vTLM_vSSETestInit(5, false));
    const TLMSIMD* installed = active();
    if (TLMCPUDetect::instrset_detect() < 9)
    {
        // The level just above this machine is refused. On a level-9 machine there is none above,
        // so this check is skipped.
        EXPECT_FALSE(vTLM_vSSETestInit(TLMCPUDetect::instrset_detect() + 1, false));
    }
    // Level 10 is above any level detection can return.
    EXPECT_FALSE(vTLM_vSSETestInit(10, true));
    // Below SSE4.1 there is no kernel set: the current object stays, so the
    // library remains usable.
    for (int level = -1; level <= 4; ++level)
        EXPECT_FALSE(vTLM_vSSETestInit(level, false)) << level;
    // Every refused call kept the same object, not merely one of the same class.
    EXPECT_EQ(active(), installed);
    EXPECT_EQ(classOf(*active()), std::type_index(typeid(TLMSSE41)));
    float x = 2, y = 0;
    // 2 squared gives 4, which shows the kept object still computes.
    TLMSIMDWrapper::kernels().vSq(&x, &y, 1);
    EXPECT_EQ(y, 4.0f);
}

TEST_F(ActiveKernels, WrapperResetReturnsToTheLoadTimeClass)
{
    // Taken before any hook runs, so it names the class chosen at load time.
    const std::type_index loadTime = classOf(*active());
    ASSERT_TRUE(vTLM_vSSETestInit(5, false));
    EXPECT_EQ(classOf(*active()), std::type_index(typeid(TLMSSE41)));
    // Drops the test object and reinstalls the choice for this machine's level.
    vTLM_wrapperReset();
    EXPECT_EQ(classOf(*active()), loadTime);
}

// One class's object together with the values the tests expect from it.
struct KernelClass
{
    std::shared_ptr<TLMSIMD> kernels;
    unsigned alignment, floatLanes, doubleLanes;
    // Chooses which of the two model formulas the biquad test compares against.
    bool fused; ///< the set fuses products into sums where its contracts say so
};

/** Every kernel class whose own code this processor runs (a wide set's
    queries are compiled for its instruction set). */
std::vector<KernelClass> kernelClassesHere()
{
    // The SSE4.1 class is always listed; the wide classes are added only if this machine reaches
    // their level.
    std::vector<KernelClass> table = {{std::make_shared<TLMSSE41>(), 16, 4, 2, false}};
    const int level = TLMCPUDetect::instrset_detect();
    const bool fma = TLMCPUDetect::hasFMA(TLMCPUDetect::processor());
    // The plain AVX class needs no FMA, so it is listed on every machine of level 7 or above.
    if (level >= 7)
        table.push_back({std::shared_ptr<TLMSIMD>(createTLMAVX()), 32, 8, 4, false});
    if (level >= 7 && fma)
        table.push_back({std::shared_ptr<TLMSIMD>(createTLMAVXFMA()), 32, 8, 4, true});
    if (level >= 8 && fma)
        table.push_back({std::shared_ptr<TLMSIMD>(createTLMAVX2FMA()), 32, 8, 4, true});
    // The AVX-512 class is listed only with FMA, so a level-9 machine without FMA tests none of
    // its code.
    if (level >= 9 && fma)
        table.push_back({std::shared_ptr<TLMSIMD>(createTLMAVX512F()), 64, 16, 8, true});
    return table;
}

TEST(KernelClasses, DotProductPairGivesEachDotProductsBits)
{
    // Lengths with and without tails, up to a 300 ms window at 44.1 and
    // 48 kHz; each array in turn one element off its alignment.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    // 14500 elements leave room for the longest length, 14400, plus the one-element offset.
    std::vector<double> a(14500), b1(14500), b2(14500);
    for (auto* v : {&a, &b1, &b2})
        for (double& x : *v)
            x = dist(rng);
    for (const KernelClass& e : kernelClassesHere())
        for (const unsigned n : {0u, 1u, 31u, 32u, 33u, 100u, 13230u, 14400u})
            for (unsigned off = 0; off < 4; ++off)
            {
                // off 0 leaves every array at its start. Offsets 1 to 3 shift a, b1 or b2 in turn
                // by one double.
                const double* pa = a.data() + (off == 1);
                const double* p1 = b1.data() + (off == 2);
                const double* p2 = b2.data() + (off == 3);
                // The pair outputs start at -1, so an output that is never written, even for n = 0
                // where the single results are 0, fails the comparison.
                double one = 0.0, two = 0.0, pair1 = -1.0, pair2 = -1.0;
                e.kernels->dotProduct(pa, p1, &one, n);
                e.kernels->dotProduct(pa, p2, &two, n);
                e.kernels->dotProductPair(pa, p1, p2, &pair1, &pair2, n);
                // memcmp compares bits, so the pair must add in the same order as dotProduct. A
                // result that is only equal in value, or a zero of the other sign, fails.
                ASSERT_EQ(std::memcmp(&pair1, &one, sizeof one), 0) << typeid(*e.kernels).name() << " " << n;
                ASSERT_EQ(std::memcmp(&pair2, &two, sizeof two), 0) << typeid(*e.kernels).name() << " " << n;
            }
}

TEST(KernelClasses, NarrowingAndWideningConvertEachElementAsTheScalarCast)
{
    // Rounding ties, values beyond float's range, subnormal results and
    // inputs, both zeros, infinities and NaN, over main loops and tails.
    const double special[] = {1.0 + 0x1p-24, 1.0 + 0x1p-23 + 0x1p-24, -3.4028235677973366e38, 1e39, 1e-40,
                              -1e-46, 0x1p-149 * 0.75, -0.0, 0.0, 4.9e-324, INFINITY, -INFINITY, NAN, 0.1};
    // 203 elements give long main loops and odd tails for every lane width.
    std::vector<double> wide(203);
    std::vector<float> narrow(wide.size());
    for (size_t i = 0; i < wide.size(); ++i)
    {
        // After the special values, magnitudes run over exponents -30 to 29. The base is positive
        // or negative depending on i.
        wide[i] = i < std::size(special) ? special[i] : std::ldexp(double(i) * 0.7312 - 50.0, int(i % 60) - 30);
        // The float inputs are the wide values narrowed after a small scaling, so widening sees
        // data different from the narrowing input.
        narrow[i] = static_cast<float>(wide[i] * 1.0000001);
    }
    for (const KernelClass& e : kernelClassesHere())
        for (const unsigned n : {0u, 3u, 4u, 7u, 8u, 9u, 17u, 203u})
        {
            // One element more than n, filled with 7, so a write past the end changes the compared
            // bytes.
            std::vector<float> toFloat(n + 1, 7.0f), expectFloat(n + 1, 7.0f);
            std::vector<double> toDouble(n + 1, 7.0), expectDouble(n + 1, 7.0);
            for (unsigned i = 0; i < n; ++i)
            {
                expectFloat[i] = static_cast<float>(wide[i]);
                expectDouble[i] = static_cast<double>(narrow[i]);
            }
            // A count of 0 must leave the sentinel, and so every byte, untouched.
            e.kernels->vNarrow(wide.data(), toFloat.data(), n);
            e.kernels->vWiden(narrow.data(), toDouble.data(), n);
            EXPECT_EQ(std::memcmp(toFloat.data(), expectFloat.data(), toFloat.size() * sizeof(float)), 0)
                << typeid(*e.kernels).name() << " " << n;
            EXPECT_EQ(std::memcmp(toDouble.data(), expectDouble.data(), toDouble.size() * sizeof(double)), 0)
                << typeid(*e.kernels).name() << " " << n;

            // The checked narrowing, from the specials on and from just past
            // them (every element finite as a float).
            for (const unsigned start : {0u, unsigned(std::size(special))})
            {
                // Keeps the call inside the array. From start 14 with n = 203 this gives m = 189.
                const unsigned m = std::min<unsigned>(n, unsigned(wide.size()) - start);
                std::vector<float> checked(m + 1, 7.0f), expectChecked(m + 1, 7.0f);
                bool finite = true;
                for (unsigned i = 0; i < m; ++i)
                {
                    expectChecked[i] = static_cast<float>(wide[start + i]);
                    // With start 0 and m of 4 or more, 1e39 becomes infinite as a float, so the
                    // expected result is false.
                    finite = finite && std::isfinite(expectChecked[i]);
                }
                // The output must still match every converted element. A non-finite element does
                // not stop the writing; it only changes the returned flag.
                EXPECT_EQ(e.kernels->vNarrowFinite(wide.data() + start, checked.data(), m), finite)
                    << typeid(*e.kernels).name() << " " << start << " " << m;
                EXPECT_EQ(std::memcmp(checked.data(), expectChecked.data(), checked.size() * sizeof(float)), 0)
                    << typeid(*e.kernels).name() << " " << start << " " << m;
            }
        }
}

namespace
{
/** One channel through vTwoBiquads' formula, sample by sample: each product
    rounded before it is added, or fused into the sum. memory is x1 x2 y1 y2
    of each section. */
void twoBiquadsModel(const float* x, double* y, double* memory, const double* k, unsigned n, bool fused)
{
    // Each sample passes through section 0 and then section 1. Both sections' memory carries over
    // to the next sample and to the next call.
    for (unsigned i = 0; i < n; ++i)
    {
        double v = x[i];
        for (unsigned s = 0; s < 2; ++s)
        {
            // Five coefficients per section: t[0] to t[2] multiply the current and past inputs,
            // and t[3] and t[4] the past outputs with their signs flipped.
            const double* t = k + 5 * s;
            double* m = memory + 4 * s;
            // Both branches add the terms in the same order: input, first input memory, second
            // input memory, second output memory, first output memory. Only the rounding of the
            // products differs, so the kernel must keep this order to match bit for bit.
            const double out =
                fused ? std::fma(-t[3], m[2], std::fma(-t[4], m[3], std::fma(t[2], m[1], std::fma(t[1], m[0], t[0] * v))))
                      : (((t[0] * v + t[1] * m[0]) + t[2] * m[1]) + -t[4] * m[3]) + -t[3] * m[2];
            // Shifts the memory after the output is computed, so the new input and output become
            // the first entries and the old first entries move to second.
            m[1] = m[0];
            m[0] = v;
            m[3] = m[2];
            m[2] = out;
            v = out;
        }
        y[i] = v;
    }
}
} // namespace

TEST(KernelClasses, TwoBiquadsFollowTheirFormulaChannelByChannel)
{
    // A high shelf and a 38 Hz high-pass at 192 kHz (the loudness weighting,
    // whose high-pass poles lie close to z = 1), on four channels of noise
    // with loud spikes, from filter memory already filled. Every channel,
    // with 1 to 4 channels side by side and the signal cut into calls of
    // uneven lengths (empty ones too), gives the bits of the formula run
    // sample by sample; arrays of channels beyond the count stay untouched.
    const double k[10] = {1.5722473395832357, -3.0471934363021176, 1.477867872326325,  -1.922109948772157,
                          0.9250317243796002, 1.0024629475669598,  -2.0049258951339195, 1.0024629475669598,
                          -1.9975072854104936, 0.9975088409058863};
    // 1003 frames do not divide evenly into any lane width.
    constexpr unsigned kFrames = 1003;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<std::vector<float>> x(4, std::vector<float>(kFrames));
    std::vector<std::vector<double>> start(4, std::vector<double>(8));
    for (unsigned c = 0; c < 4; ++c)
    {
        for (unsigned i = 0; i < kFrames; ++i)
            x[c][i] = i % 97 == 13 ? 3.0e38f * dist(rng) : dist(rng);
        for (double& m : start[c])
            m = 0.5 * dist(rng);
    }
    // The first nine calls cover 564 frames. The last cut is limited to the 439 that remain, so
    // the total is exactly 1003, checked below.
    const unsigned cuts[] = {0, 1, 0, 3, 4, 5, 2, 37, 512, kFrames};
    for (const KernelClass& e : kernelClassesHere())
        for (unsigned channels = 1; channels <= 4; ++channels)
        {
            SCOPED_TRACE(std::string(typeid(*e.kernels).name()) + ", " + std::to_string(channels) + " channels");
            // Outputs start at 7 so channels beyond the count can be checked as untouched. The
            // memory starts from the same filled state for every class.
            std::vector<std::vector<double>> y(4, std::vector<double>(kFrames, 7.0)), memory = start;
            unsigned done = 0;
            for (unsigned cut : cuts)
            {
                // Limits the last call to the frames that remain.
                const unsigned n = std::min(cut, kFrames - done);
                const float* src[4] = {x[0].data() + done, x[1].data() + done, x[2].data() + done, x[3].data() + done};
                double* dst[4] = {y[0].data() + done, y[1].data() + done, y[2].data() + done, y[3].data() + done};
                // Memory pointers do not move with done: each call continues from where the last
                // one left the filter.
                double* mem[4] = {memory[0].data(), memory[1].data(), memory[2].data(), memory[3].data()};
                e.kernels->vTwoBiquads(src, dst, mem, channels, k, n);
                done += n;
            }
            ASSERT_EQ(done, kFrames);
            for (unsigned c = 0; c < 4; ++c)
            {
                std::vector<double> want(kFrames, 7.0), wantMemory = start[c];
                // Channels beyond the count keep the 7s and the starting memory, so those are what
                // they must match.
                if (c < channels)
                    twoBiquadsModel(x[c].data(), want.data(), wantMemory.data(), k, kFrames, e.fused);
                EXPECT_EQ(std::memcmp(y[c].data(), want.data(), kFrames * sizeof(double)), 0) << "channel " << c;
                EXPECT_EQ(std::memcmp(memory[c].data(), wantMemory.data(), 8 * sizeof(double)), 0) << "channel " << c;
            }
        }

    // Counts outside 1 to 4 do nothing.
    for (const KernelClass& e : kernelClassesHere())
        for (unsigned channels : {0u, 5u})
        {
            // Five arrays are passed, so a count of 5 can reach every one of them without going
            // out of bounds.
            std::vector<std::vector<double>> y(5, std::vector<double>(8, 7.0)), memory(5, std::vector<double>(8, 0.25));
            const float* src[5] = {x[0].data(), x[1].data(), x[2].data(), x[3].data(), x[0].data()};
            double* dst[5] = {y[0].data(), y[1].data(), y[2].data(), y[3].data(), y[4].data()};
            double* mem[5] = {memory[0].data(), memory[1].data(), memory[2].data(), memory[3].data(), memory[4].data()};
            // After this call every output must still be 7 and every memory word 0.25.
            e.kernels->vTwoBiquads(src, dst, mem, channels, k, 8);
            for (unsigned c = 0; c < 5; ++c)
            {
                EXPECT_EQ(y[c], std::vector<double>(8, 7.0)) << typeid(*e.kernels).name() << " " << channels;
                EXPECT_EQ(memory[c], std::vector<double>(8, 0.25)) << typeid(*e.kernels).name() << " " << channels;
            }
        }
}

TEST(KernelClasses, AlignmentAndLanes)
{
    // 128 bytes aligned to 64, so each offset's alignment follows from the offset alone.
    alignas(64) double buffer[16] = {};
    for (const KernelClass& e : kernelClassesHere())
    {
        SCOPED_TRACE(typeid(*e.kernels).name());
        EXPECT_EQ(e.kernels->getAlignment(), e.alignment);
        EXPECT_EQ(e.kernels->getNumParallel(static_cast<const float*>(nullptr)), e.floatLanes);
        EXPECT_EQ(e.kernels->getNumParallel(static_cast<const double*>(nullptr)), e.doubleLanes);
        // Float addresses step by 4 bytes. For example, with 32-byte alignment, offset 96 is
        // aligned and 48 is not.
        for (unsigned bytes = 0; bytes < 128; bytes += 4)
        {
            const auto* f = reinterpret_cast<const float*>(reinterpret_cast<const char*>(buffer) + bytes);
            // Doubles are tested only at multiples of 8, where a double can lie.
            EXPECT_EQ(e.kernels->getIsAligned(f), bytes % e.alignment == 0) << bytes;
            if (bytes % 8 == 0)
            {
                EXPECT_EQ(e.kernels->getIsAligned(reinterpret_cast<const double*>(f)), bytes % e.alignment == 0);
            }
        }
    }
}

TEST(KernelClasses, ControlWordKeepsEveryOtherBit)
{
    for (const KernelClass& e : kernelClassesHere())
    {
        SCOPED_TRACE(typeid(*e.kernels).name());
        TLMSIMD& k = *e.kernels;
        // Saved so the control word is restored after each class. It is the same processor word
        // whichever class changes it.
        const unsigned saved = k.getCSR();
        // Starting from 0x1F80 makes the expected words exact.
        k.setCSR(0x1F80);
        k.setDAZFTZ(true);
        // 0x1F80 with DAZ (0x40) and FTZ (0x8000) gives 0x9FC0.
        EXPECT_EQ(k.getCSR(), 0x9FC0u);
        k.setDAZFTZ(false);
        // Clearing both bits gives back exactly 0x1F80, so no other bit was touched.
        EXPECT_EQ(k.getCSR(), 0x1F80u);
        k.setCSR(0x7F80); // round toward zero
        k.setDAZFTZ(true);
        // 0x7F80 with both bits gives 0xFFC0, so the rounding bits survive.
        EXPECT_EQ(k.getCSR(), 0xFFC0u);
        k.setCSR(saved);
        EXPECT_EQ(k.getCSR(), saved);
    }
}

TEST(KernelClasses, IsAlignedUsesTheActiveAlignment)
{
    // With alignments up to 64, offset % alignment predicts the result for every byte offset.
    alignas(64) char buffer[128];
    const unsigned alignment = vTLM_alignment();
    // Uses the active object's alignment, whatever class the load-time choice installed.
    for (unsigned offset = 0; offset < 128; ++offset)
        EXPECT_EQ(vTLM_isAligned(buffer + offset), offset % alignment == 0) << offset;
}

/** Slot of a virtual function in the virtual table (Itanium C++ ABI: a
    pointer to a virtual member holds 1 + the slot's byte offset). */
template <typename F>
std::ptrdiff_t slotOf(F member)
{
    // The ABI's pointer to member is two words: the function field and the this adjustment. Other
    // layouts fail to compile here.
    static_assert(sizeof(F) == 2 * sizeof(std::ptrdiff_t), "Itanium member-function pointer");
    std::ptrdiff_t words[2];
    std::memcpy(words, &member, sizeof(words));
    // For a virtual member the first word is 1 plus the byte offset. With 8-byte pointers, slot 5
    // is held as 41, and (41 - 1) / 8 = 5.
    return (words[0] - 1) / std::ptrdiff_t(sizeof(void*));
}

TEST(KernelInterface, OperationsKeepTheirSlots)
{
    using FloatReduce = void (TLMSIMD::*)(const float*, float*, unsigned) const noexcept;
    using DoubleBinary = void (TLMSIMD::*)(const double*, const double*, double*, unsigned) const noexcept;
    using IntScalar = void (TLMSIMD::*)(const int*, int, int*, unsigned) const noexcept;
    using DoubleMulAdd2 = void (TLMSIMD::*)(const double*, const double*, const double*, const double*,
                                            const double*, const double*, double*, double*, double*, double*,
                                            unsigned) const noexcept;
    using SplitInPlace = void (TLMSIMD::*)(const TLMSplitComplex<float>*, const TLMSplitComplex<float>*,
                                           unsigned) const noexcept;
    // A change to the declaration order moves these slots and fails here.
    EXPECT_EQ(slotOf(&TLMSIMD::getAlignment), 0);
    EXPECT_EQ(slotOf(static_cast<FloatReduce>(&TLMSIMD::mean)), 5);
    EXPECT_EQ(slotOf(static_cast<FloatReduce>(&TLMSIMD::sumSq)), 9);
    EXPECT_EQ(slotOf(static_cast<DoubleBinary>(&TLMSIMD::vAdd)), 18);
    EXPECT_EQ(slotOf(&TLMSIMD::getCSR), 37);
    EXPECT_EQ(slotOf(&TLMSIMD::setCSR), 38);
    EXPECT_EQ(slotOf(&TLMSIMD::setDAZFTZ), 39);
    EXPECT_EQ(slotOf(static_cast<DoubleBinary>(&TLMSIMD::vMul)), 63);
    EXPECT_EQ(slotOf(static_cast<DoubleBinary>(&TLMSIMD::vSub)), 89);
    EXPECT_EQ(slotOf(static_cast<IntScalar>(&TLMSIMD::vsAdd)), 92);
    EXPECT_EQ(slotOf(static_cast<IntScalar>(&TLMSIMD::vsMul)), 95);
    EXPECT_EQ(slotOf(static_cast<SplitInPlace>(&TLMSIMD::zvMul)), 130);
    EXPECT_EQ(slotOf(static_cast<DoubleMulAdd2>(&TLMSIMD::zvMulAdd2)), 137);

    // The operations added after the complex ones, each slot pinned.
    using FloatMag = void (TLMSIMD::*)(const float*, float*, unsigned) const noexcept;
    using DoubleMag = void (TLMSIMD::*)(const double*, double*, unsigned) const noexcept;
    // Slots 138 to 147 follow the complex operations directly.
    EXPECT_EQ(slotOf(&TLMSIMD::vFilterBank2), 138);
    EXPECT_EQ(slotOf(static_cast<FloatMag>(&TLMSIMD::maxMag)), 139);
    EXPECT_EQ(slotOf(static_cast<DoubleMag>(&TLMSIMD::maxMag)), 140);
    EXPECT_EQ(slotOf(&TLMSIMD::dotProductPair), 141);
    EXPECT_EQ(slotOf(&TLMSIMD::vNarrow), 142);
    EXPECT_EQ(slotOf(&TLMSIMD::vWiden), 143);
    EXPECT_EQ(slotOf(static_cast<FloatMag>(&TLMSIMD::minMag)), 144);
    EXPECT_EQ(slotOf(static_cast<DoubleMag>(&TLMSIMD::minMag)), 145);
    EXPECT_EQ(slotOf(&TLMSIMD::vNarrowFinite), 146);
    EXPECT_EQ(slotOf(&TLMSIMD::vTwoBiquads), 147);
}

/** A kernel class that reports its destruction. */
class DestructionProbe final : public TLMSSE41
{
public:
    // Holds a reference, so the count outlives the object it counts.
    explicit DestructionProbe(int& destroyed) : mDestroyed(destroyed) {}
    // Runs before TLMSSE41's destructor. A call through either destructor slot adds exactly one.
    ~DestructionProbe() override { ++mDestroyed; }

private:
    int& mDestroyed;
};

TEST(KernelInterface, TheDestructorFollowsTheLastOperation)
{
    // Itanium C++ ABI: a virtual destructor takes two slots where it is
    // declared, the complete-object destructor and then the deleting one.
    // Both are called here through the slots themselves.
    using Destructor = void (*)(TLMSIMD*);
    // Reads the object's first word as the table pointer and returns the entry at index as a plain
    // function taking the object.
    auto slot = [](TLMSIMD* object, std::ptrdiff_t index) {
        void* const* table = nullptr;
        std::memcpy(&table, object, sizeof(table));
        return reinterpret_cast<Destructor>(table[index]);
    };
    int destroyed = 0;
    // Stack storage sized and aligned for the probe, so the complete-object destructor can run
    // without any release of memory.
    alignas(DestructionProbe) unsigned char storage[sizeof(DestructionProbe)];
    TLMSIMD* inPlace = new (storage) DestructionProbe(destroyed);
    // The object is the only argument, which is how the ABI passes this to a destructor.
    slot(inPlace, 148)(inPlace);
    EXPECT_EQ(destroyed, 1) << "slot 148: the complete-object destructor";

    // The deleting destructor releases memory, so this object must come from new.
    TLMSIMD* onHeap = new DestructionProbe(destroyed);
    slot(onHeap, 149)(onHeap);
    EXPECT_EQ(destroyed, 2) << "slot 149: the deleting destructor (the leak checker sees the release)";
}

class ControlWord : public ::testing::Test
{
protected:
    // Bit masks of the control word: DAZ, FTZ, the rounding-down mode and both rounding bits.
    static constexpr unsigned kDaz = 0x40, kFtz = 0x8000, kRoundDown = 0x2000, kRoundingBits = 0x6000;
    // Saving in SetUp and restoring in TearDown keeps changes to rounding and the denormal bits
    // out of later tests.
    void SetUp() override { mSaved = kernels().getCSR(); }
    void TearDown() override { kernels().setCSR(mSaved); }
    // The active wrapper object. Its getCSR reads the same word that any class's setCSR writes.
    static const TLMSIMD& kernels() { return TLMSIMDWrapper::kernels(); }
    unsigned mSaved = 0;
};

TEST_F(ControlWord, SetDazFtzSetsAndClearsBothBits)
{
    // A separate SSE4.1 object, yet it changes the same word the active object reads.
    const TLMSSE41 k;
    k.setCSR(mSaved & ~(kDaz | kFtz));
    k.setDAZFTZ(true);
    EXPECT_EQ(k.getCSR() & (kDaz | kFtz), kDaz | kFtz);
    k.setDAZFTZ(false);
    EXPECT_EQ(k.getCSR() & (kDaz | kFtz), 0u);
    // Both bits were cleared beforehand, so the full word must come back unchanged.
    EXPECT_EQ(k.getCSR(), mSaved & ~(kDaz | kFtz)); // nothing else changes
    // The library's own setter must reach the same word, as read through the active object.
    vTLM_setDAZFTZ(true);
    EXPECT_EQ(kernels().getCSR() & (kDaz | kFtz), kDaz | kFtz);
}

TEST_F(ControlWord, GuardWithBothBitsSetWritesNothing)
{
    // Both bits are already set, so the guard finds nothing to change.
    kernels().setCSR(mSaved | kDaz | kFtz);
    {
        vTLM_dazftzSentry guard;
        // Changes only the rounding bits, to round down, inside the guard.
        kernels().setCSR(((mSaved | kDaz | kFtz) & ~kRoundingBits) | kRoundDown);
    }
    // Nothing restored: the change made inside the guard stays.
    EXPECT_EQ(kernels().getCSR() & kRoundingBits, kRoundDown);
}

TEST_F(ControlWord, GuardSetsBothBitsAndRestoresTheWordFoundAtConstruction)
{
    for (const unsigned before : {0u, kDaz, kFtz})
    {
        // Keeps the saved word but replaces its two denormal bits with none, DAZ only or FTZ only.
        const unsigned found = (mSaved & ~(kDaz | kFtz)) | before;
        kernels().setCSR(found);
        {
            vTLM_dazftzSentry guard;
            // The guard sets whichever of the two bits was missing.
            EXPECT_EQ(kernels().getCSR(), found | kDaz | kFtz);
            kernels().setCSR((found & ~kRoundingBits) | kRoundDown);
        }
        // The restore brings back the whole word found, which also undoes the rounding change made
        // inside.
        EXPECT_EQ(kernels().getCSR(), found) << "bits before " << before;
    }
}

TEST_F(ControlWord, GuardFlushesDenormalResults)
{
    kernels().setCSR(mSaved & ~(kDaz | kFtz));
    // 1e-20 squared is 1e-40, below float's smallest normal of about 1.18e-38, so the result is
    // subnormal.
    const float tiny = 1e-20f;
    float product = 0;
    // With both bits cleared the subnormal product is kept and stays above zero.
    TLMSSE41().vMul(&tiny, &tiny, &product, 1);
    EXPECT_GT(product, 0.0f);
    {
        vTLM_dazftzSentry guard;
        // Inside the guard the same product is flushed to zero.
        TLMSSE41().vMul(&tiny, &tiny, &product, 1);
        EXPECT_EQ(product, 0.0f);
    }
}
} // namespace
