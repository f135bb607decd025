/*
 * Lists the four variant tables and their gtest names, and draws call lengths that alternate a
 * short length near the kernel switch with a log-uniform one up to 4096.
 */
#include "IIRTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace iirtest {

const IIRVariantTable* const kVariants[4] = {&iirVariantSse, &iirVariantAvx, &iirVariantAvx2, &iirVariantAvx512};

std::string variantName(int index)
{
    static const char* const names[4] = {"sse", "avx", "avx2", "avx512"};
    return names[index];
}

std::vector<int32_t> randomCallLengths(size_t count, int sections, std::mt19937& rng)
{
    std::uniform_int_distribution<int32_t> shortLen(1, 4 * sections + 4);
    std::uniform_real_distribution<double> logLen(0.0, std::log(4096.0));
    std::vector<int32_t> lengths(count);
    for (size_t i = 0; i < count; ++i)
        lengths[i] = (i % 2 == 0) ? shortLen(rng) : std::min<int32_t>(4096, int32_t(std::exp(logLen(rng))) + 1);
    return lengths;
}

}  // namespace iirtest
