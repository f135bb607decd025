/*
 * Each kernel Case is run against its scalar reference. For every length, fresh contents are drawn
 * from a generator seeded by the case name. The same contents are then placed in two guarded,
 * 64-byte-aligned Arenas per layout: the kernel fills one, the reference the other, and the two
 * are compared element by element, guards included. Next, each permitted destination/source pair
 * is rerun with both names on one array, and that result must equal the separate-array run. The
 * value generators that fill the arrays are defined here, and the checker is instantiated for
 * float, double and int.
 */
#include "KernelCheck.h"

#include "vector/TLMSSE41.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace kernelcheck
{
namespace
{
constexpr std::size_t kFrontGuard = 16; // elements; keeps offset 0 on a 64-byte boundary
constexpr std::size_t kBackGuard = 8;

/** The arrays of one call, each inside guard elements, at a chosen element
    offset from a 64-byte boundary. */
template <typename T>
class Arena
{
public:
    // Each storage gets 64 / sizeof(T) spare elements so that the start can be moved to a 64-byte
    // boundary. For example, a float buffer at address 8 mod 64 shifts by 56 / 4 = 14 elements.
    Arena(const std::vector<std::vector<T>>& contents, const std::vector<unsigned>& offsets)
    {
        for (std::size_t a = 0; a < contents.size(); ++a)
        {
            const std::size_t total = kFrontGuard + offsets[a] + contents[a].size() + kBackGuard;
            mStorage.emplace_back(total + 64 / sizeof(T), T());
            auto& s = mStorage.back();
            const auto misalignment = reinterpret_cast<std::uintptr_t>(s.data()) % 64;
            const std::size_t shift = misalignment == 0 ? 0 : (64 - misalignment) / sizeof(T);
            for (std::size_t i = shift; i < s.size(); ++i)
                s[i] = static_cast<T>(1000 + int((i - shift) % 97)); // guard pattern
            mBase.push_back(shift);
            mData.push_back(s.data() + shift + kFrontGuard + offsets[a]);
            std::copy(contents[a].begin(), contents[a].end(), mData.back());
        }
    }

    T* const* pointers() { return mData.data(); }
    // This mutable list lets an aliasing run point two arguments at one array.
    std::vector<T*>& pointerList() { return mData; }
    std::size_t count() const { return mStorage.size(); }
    /** The whole guarded region of array a. */
    const T* region(std::size_t a) const { return mStorage[a].data() + mBase[a]; }
    std::size_t regionSize(std::size_t a) const { return mStorage[a].size() - mBase[a] - 64 / sizeof(T); }
    /** Offset of array a's first element within its region. */
    std::ptrdiff_t start(std::size_t a) const { return mData[a] - region(a); }

private:
    std::vector<std::vector<T>> mStorage;
    std::vector<std::size_t> mBase;
    std::vector<T*> mData;
};

template <typename T>
bool same(T a, T b)
{
    // The comparison is bitwise, so +0 and -0 differ, while two NaNs match whatever their
    // payloads.
    if constexpr (std::is_floating_point<T>::value)
    {
        if (std::isnan(a) && std::isnan(b))
            return true;
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
    else
        return a == b;
}

/** Compares array a of two arenas element by element, guards included;
    reports the first difference. */
template <typename T>
bool compareArray(const Arena<T>& got, const Arena<T>& want, std::size_t a, const std::string& what)
{
    for (std::size_t i = 0; i < want.regionSize(a); ++i)
    {
        const T x = got.region(a)[i], y = want.region(a)[i];
        if (!same(x, y))
        {
            // The element is reported relative to the array's first element, so a negative index
            // means a front-guard write.
            ADD_FAILURE() << what << ": argument " << a << ", element "
                          << std::ptrdiff_t(i) - want.start(a) << ": got " << +x << ", expected " << +y;
            return false;
        }
    }
    return true;
}

template <typename T>
bool compareAll(const Arena<T>& got, const Arena<T>& want, const std::string& what)
{
    for (std::size_t a = 0; a < want.count(); ++a)
        if (!compareArray(got, want, a, what))
            return false;
    return true;
}

struct Layout
{
    std::vector<unsigned> offsets;
    std::string label;
};

std::vector<Layout> layoutsFor(std::size_t args)
{
    // The layouts are aligned, all offset by one, and one array offset per argument: args + 2
    // layouts in all.
    std::vector<Layout> layouts{{std::vector<unsigned>(args, 0), "aligned"},
                                {std::vector<unsigned>(args, 1), "all offset by one"}};
    for (std::size_t a = 0; a < args; ++a)
    {
        Layout l{std::vector<unsigned>(args, 0), "argument " + std::to_string(a) + " offset by one"};
        l.offsets[a] = 1;
        layouts.push_back(l);
    }
    return layouts;
}

std::vector<unsigned> defaultLengths()
{
    std::vector<unsigned> lengths;
    for (unsigned n = 0; n <= 40; ++n)
        lengths.push_back(n);
    // Around the steps of four 16- and 32-byte vectors, and a long odd count.
    for (unsigned n : {63u, 64u, 65u, 95u, 96u, 97u, 1001u})
        lengths.push_back(n);
    return lengths;
}
} // namespace

template <typename T>
void check(const TLMSIMD& kernels, const Case<T>& c)
{
    // The seed comes from the case name, so a failure reproduces on rerun. Every length draws from
    // one stream, so the values depend on the order of the lengths.
    const unsigned seed = static_cast<unsigned>(std::hash<std::string>()(c.name));
    SCOPED_TRACE("case " + c.name + ", seed " + std::to_string(seed));
    Rng rng(seed);
    const std::size_t args = c.args.size();
    for (unsigned n : c.lengths.empty() ? defaultLengths() : c.lengths)
    {
        std::vector<std::vector<T>> contents(args);
        for (std::size_t a = 0; a < args; ++a)
        {
            // An array's length may differ from n, for example one element for reductions or twice
            // n for interleaved complex data.
            contents[a].resize(c.args[a].length(n));
            for (auto& v : contents[a])
                v = c.args[a].value(rng);
        }

        for (const Layout& layout : layoutsFor(args))
        {
            // Out arrays are pre-filled too. An element the kernel skips therefore keeps its
            // random value and differs from what the reference writes there.
            Arena<T> got(contents, layout.offsets), want(contents, layout.offsets);
            c.run(kernels, got.pointers(), n);
            c.reference(want.pointers(), n);
            // The first failing length or layout stops the case, which keeps the report to one
            // message.
            if (!compareAll(got, want, "n = " + std::to_string(n) + ", " + layout.label))
                return;
        }

        for (const auto& [d, s] : c.aliases)
        {
            // In place: the destination starts as a copy of the source and the
            // kernel gets one array for both; it must give the out-of-place result.
            std::vector<std::vector<T>> aliased = contents;
            // Both runs start with the destination holding the source's values, so they receive
            // identical inputs.
            aliased[d] = contents[s];
            const std::vector<unsigned> zero(args, 0);
            Arena<T> separate(aliased, zero), inPlace(aliased, zero);
            c.run(kernels, separate.pointers(), n);
            // The destination now names the source's storage. The output lands in array s, and
            // array d's own storage is never used.
            inPlace.pointerList()[d] = inPlace.pointerList()[s];
            c.run(kernels, inPlace.pointers(), n);
            for (std::size_t a = 0; a < args; ++a)
            {
                if (int(a) == s || int(a) == d)
                    continue; // s holds the destination's result, compared below; d is unused
                if (!compareArray(inPlace, separate, a, "n = " + std::to_string(n) + ", in place"))
                    return;
            }
            for (unsigned i = 0; i < contents[d].size(); ++i)
            {
                if (!same(inPlace.pointers()[s][i], separate.pointers()[d][i]))
                {
                    ADD_FAILURE() << "n = " << n << ", argument " << d << " in place over argument " << s
                                  << ", element " << i << ": got " << +inPlace.pointers()[s][i] << ", expected "
                                  << +separate.pointers()[d][i];
                    return;
                }
            }
        }
    }
}

// The template is defined only in this file, so each element type the fixtures use is instantiated
// here.
template void check<float>(const TLMSIMD&, const Case<float>&);
template void check<double>(const TLMSIMD&, const Case<double>&);
template void check<int>(const TLMSIMD&, const Case<int>&);

template <typename T>
std::function<T(Rng&)> general()
{
    return [](Rng& rng) -> T {
        static const T specials[] = {T(0),
                                     -T(0),
                                     T(1),
                                     T(-1),
                                     T(0.5),
                                     T(-0.5),
                                     T(2.5),
                                     T(-3),
                                     std::numeric_limits<T>::infinity(),
                                     -std::numeric_limits<T>::infinity(),
                                     std::numeric_limits<T>::quiet_NaN(),
                                     std::numeric_limits<T>::denorm_min(),
                                     -std::numeric_limits<T>::min() / T(4),
                                     std::numeric_limits<T>::max(),
                                     T(1e-30)};
        // 85 of 100 picks are uniform. The other 15 picks, 85 to 99, give 15 different residues
        // mod 15, so each special value comes up 1% of the time.
        const int pick = std::uniform_int_distribution<int>(0, 99)(rng);
        if (pick < 85)
            return static_cast<T>(std::uniform_real_distribution<double>(-8, 8)(rng));
        return specials[pick % (sizeof(specials) / sizeof(specials[0]))];
    };
}

template <typename T>
std::function<T(Rng&)> finite()
{
    return [](Rng& rng) -> T {
        static const T specials[] = {T(0), -T(0), T(1), T(-1), T(0.5), T(-2.5), T(3), T(1e-3)};
        const int pick = std::uniform_int_distribution<int>(0, 99)(rng);
        // The 15 special picks spread over eight values: 0.5 gets 1%, and every other special gets
        // 2%.
        if (pick < 85)
            return static_cast<T>(std::uniform_real_distribution<double>(-8, 8)(rng));
        return specials[pick % (sizeof(specials) / sizeof(specials[0]))];
    };
}

template <typename T>
std::function<T(Rng&)> within(T lo, T hi, bool withNaN)
{
    return [lo, hi, withNaN](Rng& rng) -> T {
        const int pick = std::uniform_int_distribution<int>(0, 99)(rng);
        // With NaN allowed, picks 0 to 4 give NaN and picks 5 to 29 give grid values; without it,
        // picks 0 to 29 give grid values.
        if (withNaN && pick < 5)
            return std::numeric_limits<T>::quiet_NaN();
        if (pick < 30)
        {
            // an integer or a half inside the range
            const int steps = int(std::floor((hi - lo) * 2));
            // The grid runs from ceil(lo) in steps of one half, clamped to hi. For lo = -1 and hi
            // = 1, steps = 4 gives -1, -0.5, 0, 0.5 and 1.
            const T v = std::ceil(lo) + T(std::uniform_int_distribution<int>(0, std::max(steps, 0))(rng)) / T(2);
            return v <= hi ? v : hi;
        }
        return static_cast<T>(std::uniform_real_distribution<double>(lo, hi)(rng));
    };
}

template std::function<float(Rng&)> general<float>();
template std::function<double(Rng&)> general<double>();
template std::function<float(Rng&)> finite<float>();
template std::function<double(Rng&)> finite<double>();
template std::function<float(Rng&)> within<float>(float, float, bool);
template std::function<double(Rng&)> within<double>(double, double, bool);

std::function<int(Rng&)> integers()
{
    return [](Rng& rng) -> int {
        static const int specials[] = {0, 1, -1, INT_MAX, INT_MIN, 65536, -65536, 46341};
        const int pick = std::uniform_int_distribution<int>(0, 99)(rng);
        // The 20 special picks, 80 to 99, cover the eight values mod 8 twice, then indices 0 to 3
        // once more. So 0, 1, -1 and INT_MAX each come up 3% of the time, and the others 2%.
        if (pick < 80)
            return std::uniform_int_distribution<int>(INT_MIN, INT_MAX)(rng);
        return specials[pick % 8];
    };
}

template <>
std::function<int(Rng&)> general<int>()
{
    // This makes general<int>(), and so input<int>() and output<int>() by default, draw from
    // integers().
    return integers();
}
} // namespace kernelcheck

using kernelcheck::DoubleKernels;
using kernelcheck::FloatKernels;
using kernelcheck::IntKernels;

// Each parameter is one Case, checked against the TLMSSE41 kernel set.
TEST_P(FloatKernels, MatchReference)
{
    kernelcheck::check(TLMSSE41(), GetParam());
}

TEST_P(DoubleKernels, MatchReference)
{
    kernelcheck::check(TLMSSE41(), GetParam());
}

TEST_P(IntKernels, MatchReference)
{
    kernelcheck::check(TLMSSE41(), GetParam());
}
