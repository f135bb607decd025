/*
 * Builds FFT set-ups in two stages. The base checks the length and allocates the split work and
 * scratch arrays. The derived class then creates the vDSP radix-2 set-up for that length. On
 * destruction the derived class frees its set-up first, then the base frees the arrays.
 */
#include "vector/FFTData.h"

#include "platform/accelerate/VDSP.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <stdexcept>

namespace vTLM_FFT
{
namespace
{

// Spreads the highest set bit of n - 1 into every lower bit, then adds one: 5 gives 4, then 7,
// then 8, while 8 stays 8. Only a power of two maps to itself.
std::uint32_t roundUpToPowerOfTwo(std::uint32_t n)
{
    std::uint32_t p = n - 1;
    p |= p >> 1;
    p |= p >> 2;
    p |= p >> 4;
    p |= p >> 8;
    p |= p >> 16;
    return p + 1;
}

// The unused T* parameter picks the float or double overload; the caller passes a null pointer of
// its element type.
FFTSetup createSetup(std::int32_t log2, float*)
{
    return vDSP_create_fftsetup(static_cast<vDSP_Length>(log2), kFFTRadix2);
}

FFTSetupD createSetup(std::int32_t log2, double*)
{
    return vDSP_create_fftsetupD(static_cast<vDSP_Length>(log2), kFFTRadix2);
}

void destroySetup(FFTSetup setup)
{
    vDSP_destroy_fftsetup(setup);
}

void destroySetup(FFTSetupD setup)
{
    vDSP_destroy_fftsetupD(setup);
}

} // namespace

template <typename T>
FFTDataBase<T>::FFTDataBase(std::uint32_t n)
{
    // 0 would pass the rounding check (it wraps around to 0) and has no
    // logarithm: it is refused like every other length that is not a power of two.
    if (n == 0 || roundUpToPowerOfTwo(n) != n)
        throw std::runtime_error("vTLM_FFT: FFT length is not a power of two");
    // std::log2 is exact for powers of two, so 1024 gives 10.
    mLog2 = static_cast<std::int32_t>(std::log2(static_cast<double>(n)));
    mLength = n;

    // n = 1024 gives 4096 elements per scratch array; any n from 16384 up gives 65536.
    const std::size_t scratchLength = 4 * std::size_t(std::min<std::uint32_t>(n, 16384));
    // n + 2 rounded down to even: 1024 gives 1026, and n = 1 gives 2.
    const std::size_t workLength = (std::size_t(n) + 2) & ~std::size_t(1);
    // Each array stays owned by a unique_ptr until all four exist, so a bad_alloc on a later one
    // frees the earlier ones.
    std::unique_ptr<T[]> scratchRe(new T[scratchLength]);
    std::unique_ptr<T[]> scratchIm(new T[scratchLength]);
    std::unique_ptr<T[]> workRe(new T[workLength]);
    std::unique_ptr<T[]> workIm(new T[workLength]);
    mScratch = {scratchRe.release(), scratchIm.release()};
    mWork = {workRe.release(), workIm.release()};
}

template <typename T>
FFTDataBase<T>::~FFTDataBase()
{
    delete[] mWork.realp;
    delete[] mWork.imagp;
    delete[] mScratch.realp;
    delete[] mScratch.imagp;
}

template <DataType Kind, typename T>
FFTData<Kind, T>::FFTData(std::uint32_t n) : FFTDataBase<T>(n), mSetup(createSetup(this->log2(), static_cast<T*>(nullptr)))
{
    // The base is fully built by now, so this throw runs its destructor, which frees the buffers.
    if (mSetup == nullptr)
        throw std::bad_alloc();
}

template <DataType Kind, typename T>
FFTData<Kind, T>::~FFTData()
{
    if (mSetup != nullptr)
        destroySetup(mSetup);
}

template class FFTDataBase<float>;
template class FFTDataBase<double>;
template class FFTData<DataType::Real, float>;
template class FFTData<DataType::Real, double>;
template class FFTData<DataType::Complex, float>;
template class FFTData<DataType::Complex, double>;

} // namespace vTLM_FFT
