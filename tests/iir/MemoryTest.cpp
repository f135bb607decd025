// The memory primitives of every variant against the C library: copies,
// zero fills and overlapping moves over sizes and alignments that reach every
// strategy, the constant multiply, the argument checks, the streaming paths
// (with a fake processor that reports a cache) and counts whose byte size
// passes 2^31.
#include "FakeProcessor.h"
#include "IIRTestSupport.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

using namespace iirtest;

namespace {

// Byte counts that reach the small-count, 64-, 256-byte, 16 KB, 32 KB and
// string paths of every variant.
const std::vector<int32_t> kCounts = {1,   2,   3,   4,    5,    7,    8,    15,    16,    17,    31,    32,   33,
                                      63,  64,  65,  100,  127,  128,  129,  255,   256,   257,   1000,  4095, 4096,
                                      4097, 8191, 16383, 16384, 16385, 20000, 32767, 32768, 32769, 70001, 300001};

std::vector<uint8_t> pattern(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v)
        b = uint8_t(rng());
    return v;
}

// Copies run through the float operation of every variant and the byte
// operation of the AVX variants: the byte routines see the pointers as bytes,
// so float pointers at any byte offset exercise every source alignment.
TEST(MemoryCopy, MatchesMemcpyForEverySizeAndAlignment)
{
    for (int v = 0; v < 4; ++v) {
        const IIRMemoryOps& m = kVariants[v]->memory;
        for (int32_t bytes : kCounts) {
            for (int srcOffset : {0, 1, 4, 8, 12, 16, 40}) {
                for (int dstOffset : {0, 1, 8, 16, 32}) {
                    const std::vector<uint8_t> src = pattern(size_t(bytes) + 128, uint32_t(bytes));
                    std::vector<uint8_t> dst(size_t(bytes) + 128, 0xEE);
                    std::vector<uint8_t> expected = dst;
                    std::memcpy(expected.data() + dstOffset, src.data() + srcOffset, size_t(bytes));
                    if (bytes % 4 == 0) {
                        ASSERT_EQ(m.fltsCopy_32f(reinterpret_cast<const float*>(src.data() + srcOffset),
                                                 reinterpret_cast<float*>(dst.data() + dstOffset), bytes / 4),
                                  0);
                        ASSERT_EQ(dst, expected) << variantName(v) << " " << bytes << " " << srcOffset << " " << dstOffset;
                        std::fill(dst.begin(), dst.end(), 0xEE);
                    }
                    if (m.fltsCopy_8u == nullptr)
                        continue;
                    ASSERT_EQ(m.fltsCopy_8u(src.data() + srcOffset, dst.data() + dstOffset, bytes), 0);
                    ASSERT_EQ(dst, expected) << variantName(v) << " bytes " << bytes << " " << srcOffset << " "
                                             << dstOffset;
                }
            }
        }
    }
}

// Source and destination may be the same array.
TEST(MemoryCopy, CopiesAnArrayOntoItself)
{
    for (int v = 0; v < 4; ++v) {
        for (int32_t count : {1, 17, 1000, 70001}) {
            std::vector<double> data = noise<double>(size_t(count), 3);
            const std::vector<double> before = data;
            ASSERT_EQ(kVariants[v]->memory.fltsCopy_64f(data.data(), data.data(), count), 0);
            EXPECT_EQ(data, before);
        }
    }
}

TEST(MemoryZero, ClearsExactlyTheRange)
{
    for (int v = 0; v < 4; ++v) {
        const IIRMemoryOps& m = kVariants[v]->memory;
        for (int32_t bytes : kCounts) {
            if (bytes % 4 != 0)
                continue;
            for (int offset : {0, 4, 8, 12, 20, 36}) {
                std::vector<uint8_t> dst(size_t(bytes) + 96, 0xEE);
                ASSERT_EQ(m.fltsZero_32f(reinterpret_cast<float*>(dst.data() + offset), bytes / 4), 0);
                for (size_t i = 0; i < dst.size(); ++i) {
                    const bool inside = i >= size_t(offset) && i < size_t(offset + bytes);
                    ASSERT_EQ(dst[i], inside ? 0 : 0xEE) << variantName(v) << " " << bytes << " " << offset << " " << i;
                }
            }
        }
    }
}

// Moves equal copying through a temporary, for every distance between
// overlapping source and destination in both directions.
TEST(MemoryMove, MatchesMemmoveForEveryOverlap)
{
    std::vector<int> distances;
    for (int d = -80; d <= 80; ++d)
        distances.push_back(d);
    for (int d : {-1000, -257, -256, -255, -129, 129, 255, 256, 257, 1000, 5000})
        distances.push_back(d);
    for (int v = 1; v < 4; ++v) {
        const IIRMemoryOps& m = kVariants[v]->memory;
        for (int32_t bytes : kCounts) {
            if (bytes % 4 != 0)
                continue;
            for (int d : distances) {
                for (int base : {0, 4, 8}) {
                    const int distance = d * 4;
                    const size_t margin = 20064;
                    std::vector<uint8_t> data = pattern(size_t(bytes) + 2 * margin, uint32_t(bytes + d));
                    std::vector<uint8_t> expected = data;
                    uint8_t* src = data.data() + margin + base;
                    std::memmove(expected.data() + margin + base + distance, expected.data() + margin + base,
                                 size_t(bytes));
                    ASSERT_EQ(m.fltsMove_32f(reinterpret_cast<const float*>(src),
                                             reinterpret_cast<float*>(src + distance), bytes / 4),
                              0);
                    ASSERT_EQ(data, expected) << variantName(v) << " bytes " << bytes << " distance " << distance
                                              << " base " << base;
                }
            }
        }
    }
}

TEST(MemoryMulC, MultipliesEveryElementOnceWithItsSpecialConstants)
{
    for (int v = 0; v < 4; ++v) {
        const IIRMemoryOps& m = kVariants[v]->memory;
        for (int32_t count : {1, 4, 5, 10, 11, 15, 16, 17, 28, 29, 40, 1000, 1001}) {
            for (int offset : {0, 1, 2}) {
                std::vector<float> src = noise<float>(size_t(count) + 3, uint32_t(count));
                src[offset] = INFINITY;
                src[offset + count / 2] = NAN;
                std::vector<float> dst(src.size(), 7.0f);
                ASSERT_EQ(m.fltsMulC_32f(src.data() + offset, 2.5f, dst.data() + offset, count), 0);
                for (int32_t i = 0; i < count; ++i) {
                    const float expected = src[offset + i] * 2.5f;
                    ASSERT_TRUE(dst[offset + i] == expected || (std::isnan(expected) && std::isnan(dst[offset + i])));
                }
                // 1 copies exactly, 0 and -0 write +0 even over infinities and NaN,
                // NaN multiplies.
                ASSERT_EQ(m.fltsMulC_32f(src.data() + offset, 1.0f, dst.data() + offset, count), 0);
                EXPECT_EQ(std::memcmp(dst.data() + offset, src.data() + offset, size_t(count) * 4), 0);
                ASSERT_EQ(m.fltsMulC_32f(src.data() + offset, -0.0f, dst.data() + offset, count), 0);
                for (int32_t i = 0; i < count; ++i)
                    ASSERT_TRUE(dst[offset + i] == 0.0f && !std::signbit(dst[offset + i]));
                ASSERT_EQ(m.fltsMulC_32f(src.data() + offset, NAN, dst.data() + offset, count), 0);
                for (int32_t i = 0; i < count; ++i)
                    ASSERT_TRUE(std::isnan(dst[offset + i]));

                // In place, doubles.
                std::vector<double> data = noise<double>(size_t(count) + 2, uint32_t(count) + 1);
                const std::vector<double> before = data;
                ASSERT_EQ(m.fltsMulC_64f(data.data() + offset, -3.0, data.data() + offset, count), 0);
                for (int32_t i = 0; i < count; ++i)
                    ASSERT_EQ(data[offset + i], before[offset + i] * -3.0) << variantName(v);
            }
        }
    }
}

TEST(MemoryStatuses, NullPointersComeBeforeTheCount)
{
    float f[4] = {};
    double d[4] = {};
    uint8_t b[4] = {};
    for (int v = 0; v < 4; ++v) {
        const IIRMemoryOps& m = kVariants[v]->memory;
        EXPECT_EQ(m.fltsCopy_32f(f, nullptr, 0), -8);
        EXPECT_EQ(m.fltsCopy_32f(nullptr, f, 4), -8);
        EXPECT_EQ(m.fltsCopy_32f(f, f, 0), -6);
        EXPECT_EQ(m.fltsCopy_64f(d, d, -1), -6);
        EXPECT_EQ(m.fltsZero_32f(nullptr, 0), -8);
        EXPECT_EQ(m.fltsZero_64f(d, 0), -6);
        EXPECT_EQ(m.fltsMulC_32f(nullptr, 2.0f, f, 4), -8);
        EXPECT_EQ(m.fltsMulC_64f(d, 1.0, d, 0), -6);
        if (m.fltsMove_32f != nullptr) {
            EXPECT_EQ(m.fltsMove_32f(nullptr, f, 0), -8);
            EXPECT_EQ(m.fltsMove_64f(d, d, 0), -6);
            EXPECT_EQ(m.fltsCopy_8u(b, nullptr, 4), -8);
            EXPECT_EQ(m.fltsCopy_8u(b, b, 0), -6);
        }
    }
}

// With a processor that reports a cache, large copies and fills take the
// streaming stores; the data must still arrive whole.
TEST(MemoryStreaming, LargeCopiesAndFillsStreamCorrectly)
{
    FakeCpu cpu = FakeCpu::with({Feature::SSE, Feature::SSE2}, 0x7);
    cpu.leaf0.eax = 4;
    cpu.leaf2 = {0x00000001u, 0x43u, 0, 0};                                  // 512 KB
    cpu.leaf4 = {FltCpuidRegs{3, ((8u - 1) << 22) | 63u, 2048 - 1, 0}};      // 1 MB
    FakeProcessor fake(cpu);
    for (int v = 0; v < 4; ++v) {
        const IIRMemoryOps& m = kVariants[v]->memory;
        for (int32_t count : {1 << 18, (1 << 20) + 3, (5 << 18) + 7}) {  // 1 MB, 4 MB + 12, 5 MB + 28
            for (int offset : {0, 1, 3}) {
                const std::vector<float> src = noise<float>(size_t(count) + 4, uint32_t(count));
                std::vector<float> dst(size_t(count) + 4, 0.0f);
                ASSERT_EQ(m.fltsCopy_32f(src.data() + offset, dst.data() + 4 - offset, count), 0);
                ASSERT_EQ(std::memcmp(dst.data() + 4 - offset, src.data() + offset, size_t(count) * 4), 0)
                    << variantName(v) << " " << count << " " << offset;
                ASSERT_EQ(m.fltsZero_32f(dst.data() + offset, count), 0);
                ASSERT_EQ(std::count(dst.begin() + offset, dst.begin() + offset + count, 0.0f), count);
                ASSERT_EQ(m.fltsMulC_32f(src.data(), 0.5f, dst.data(), count), 0);
                ASSERT_EQ(dst[size_t(count) - 1], src[size_t(count) - 1] * 0.5f);
            }
        }
    }
    EXPECT_GT(cpu.leaf2Calls, 0);  // sse_ looked the cache up for its large copies
    EXPECT_GT(cpu.leaf4Calls, 0);  // avx2_ and avx512_ asked for the largest cache
}

size_t availableMemory()
{
    std::ifstream in("/proc/meminfo");
    std::string key;
    size_t kb = 0;
    std::string unit;
    while (in >> key >> kb >> unit)
        if (key == "MemAvailable:")
            return kb * 1024;
    return 0;
}

// Counts whose byte size passes 2^31 must not wrap in 32-bit byte counts.
TEST(MemoryLargeCounts, ByteSizesBeyondTwoGigabytesDoNotWrap)
{
    const int32_t count = (1 << 29) + 5;  // floats: 2^31 + 20 bytes
    const size_t bytes = size_t(count) * 4 + 64;
    if (availableMemory() < 3 * bytes)
        GTEST_SKIP() << "needs about " << 3 * bytes / (1 << 20) << " MB of free memory";
    void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    auto* data = static_cast<float*>(map);
    for (int v : {0, 2}) {  // sse_ and the shared piece logic of the AVX variants
        const IIRMemoryOps& m = kVariants[v]->memory;
        const size_t probes[] = {0, size_t(1) << 28, (size_t(1) << 29) - 1, size_t(1) << 29, size_t(count) - 1};
        for (size_t i : probes)
            data[i] = 1.0f;
        data[size_t(count)] = 2.0f;
        ASSERT_EQ(m.fltsZero_32f(data, count), 0);
        for (size_t i : probes)
            EXPECT_EQ(data[i], 0.0f) << variantName(v) << " " << i;
        EXPECT_EQ(data[size_t(count)], 2.0f);
        if (v == 2) {
            // Move the whole range up by one float: the pieces must go from the end.
            for (size_t i : probes)
                data[i] = float(i);
            ASSERT_EQ(m.fltsMove_32f(data, data + 1, count), 0);
            for (size_t i : probes)
                EXPECT_EQ(data[i + 1], float(i)) << i;
        }
    }
    munmap(map, bytes);
}

}  // namespace
