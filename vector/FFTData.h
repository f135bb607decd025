#pragma once
// The set-up object of the vector library's FFT transforms (namespace
// vTLM_FFT): length, work and scratch buffers, and the platform FFT set-up.

#include "vector/TLMTypes.h"

#include <cstdint>

struct OpaqueFFTSetup;
struct OpaqueFFTSetupD;

namespace vTLM_FFT
{

/** Scaling convention asked of getScale: True (0) or Standard (1); any value
    other than Standard acts as True. */
enum class Scaling : std::int32_t
{
    True = 0,
    Standard = 1
};

/** Which transforms may use a set-up: Real (Fwd_RtoC, Inv_CtoR) or Complex
    (Fwd_CtoC, Inv_CtoC). Both kinds hold the same buffers. */
enum class DataType : std::int32_t
{
    Real = 0,
    Complex = 1
};

/** The platform FFT set-up handle per element type. */
template <typename T>
struct PlatformSetup;
template <>
struct PlatformSetup<float>
{
    using Handle = OpaqueFFTSetup*;
};
template <>
struct PlatformSetup<double>
{
    using Handle = OpaqueFFTSetupD*;
};

/** Base of every FFT set-up: the length and the buffers, allocated once from
    the general heap (not initialised) and owned until destruction. A set-up
    and its buffers belong to one thread at a time. */
template <typename T>
class FFTDataBase
{
public:
    virtual ~FFTDataBase();
    FFTDataBase(const FFTDataBase&) = delete;
    FFTDataBase& operator=(const FFTDataBase&) = delete;

    /** Base-2 logarithm of the length. */
    std::int32_t log2() const { return mLog2; }
    /** The length n, a power of two. */
    std::uint32_t length() const { return mLength; }
    /** Work buffer: two arrays of n + 2 elements (the real transforms pass their data through it). */
    const TLMSplitComplex<T>& work() const { return mWork; }
    /** Scratch buffer handed to the platform FFT: two arrays of 4 min(n, 16384) elements. */
    const TLMSplitComplex<T>& scratch() const { return mScratch; }

protected:
    /** Checks the length and allocates the buffers. A length that is not a
        power of two (0 included) throws std::runtime_error("vTLM_FFT: FFT
        length is not a power of two") and leaves nothing allocated; a failed
        allocation throws std::bad_alloc. */
    explicit FFTDataBase(std::uint32_t n);

private:
    std::int32_t mLog2;
    std::uint32_t mLength;
    TLMSplitComplex<T> mWork;
    TLMSplitComplex<T> mScratch;
};

/** An FFT set-up of one kind: the buffers and the platform set-up for
    2^log2() points, radix 2. Built once for a fixed length; allocates only in
    its constructor. */
template <DataType Kind, typename T>
class FFTData final : public FFTDataBase<T>
{
public:
    /** Set-up for n points. Throws as FFTDataBase does, and std::bad_alloc
        when the platform set-up cannot be created. */
    explicit FFTData(std::uint32_t n);
    ~FFTData() override;

    /** The platform FFT set-up. */
    typename PlatformSetup<T>::Handle setup() const { return mSetup; }

private:
    typename PlatformSetup<T>::Handle mSetup;
};

extern template class FFTDataBase<float>;
extern template class FFTDataBase<double>;
extern template class FFTData<DataType::Real, float>;
extern template class FFTData<DataType::Real, double>;
extern template class FFTData<DataType::Complex, float>;
extern template class FFTData<DataType::Complex, double>;

} // namespace vTLM_FFT
