/*
 * Implements the four transform classes on top of the accel FFT wrappers, each working through the
 * FFTData set-up its Transform owns. A forward real transform deinterleaves the samples into the
 * work buffer, runs the platform's in-place real FFT and halves the packed result into the
 * caller's arrays. The inverse real transform runs out of place from the caller's spectrum into
 * the work buffer, then interleaves that into the output. Complex transforms run straight from the
 * input arrays to the output arrays. Each scaled form is a raw transform followed by one multiply
 * pass, and every call writes the set-up's scratch or work buffers.
 */
#include "vector/vTLM_FFT.h"

#include "vector/AccelerateOverloads.h"
#include "vector/vTLM_Arithmetic.h"

namespace vTLM_FFT
{
namespace
{

template <typename T>
auto split(const TLMSplitComplex<T>& pair)
{
    return accel::split(pair.realp, pair.imagp);
}

template <typename T>
auto split(const T* re, const T* im)
{
    return accel::split(re, im);
}

// 1/n is computed in T: n = 8 gives 0.125, and n = 1 gives 1.
template <typename T>
T reciprocal(std::uint32_t n)
{
    return T(1) / static_cast<T>(n);
}

// Forward real transform of n samples into the work buffer: even samples to
// the real array, odd samples to the imaginary array, then the platform's
// in-place real FFT, which leaves 2 X packed.
template <typename T>
void forwardIntoWork(const FFTData<DataType::Real, T>& d, const T* input)
{
    const auto work = split(d.work());
    // The n samples are read as n/2 complex pairs: input[2m] goes to realp[m] and input[2m+1] to
    // imagp[m], so n = 8 fills four elements of each array.
    accel::ctoz(accel::interleaved(input), work, d.length() / 2);
    accel::fftRealInPlace(d.setup(), work, split(d.scratch()), d.log2(), kFFTDirection_Forward);
}

template <typename T>
void forwardReal(const FFTData<DataType::Real, T>& d, const T* input, T* outRe, T* outIm)
{
    forwardIntoWork(d, input);
    const unsigned half = d.length() / 2;
    // The 0.5 turns the 2 X left by the platform FFT into X. Because the spectrum is read from the
    // work buffer, input has been fully consumed before outRe or outIm is written.
    vTLM_vsMul(d.work().realp, T(0.5), outRe, half);
    vTLM_vsMul(d.work().imagp, T(0.5), outIm, half);
}

template <typename T>
void inverseReal(const FFTData<DataType::Real, T>& d, const T* inRe, const T* inIm, T* output)
{
    const auto work = split(d.work());
    accel::fftReal(d.setup(), split(inRe, inIm), work, split(d.scratch()), d.log2(), kFFTDirection_Inverse);
    // output is written only after the whole spectrum has been transformed into work, by
    // interleaving realp[m] and imagp[m] into output[2m] and output[2m+1].
    accel::ztoc(work, accel::interleaved(output), d.length() / 2);
}

template <typename T>
void complexTransform(const FFTData<DataType::Complex, T>& d, const T* inRe, const T* inIm, T* outRe, T* outIm,
                      FFTDirection direction)
{
    accel::fftComplex(d.setup(), split(inRe, inIm), split(outRe, outIm), split(d.scratch()), d.log2(), direction);
}

template <typename T>
void scale(T* re, T* im, T factor, unsigned n)
{
    vTLM_vsMul(re, factor, re, n);
    vTLM_vsMul(im, factor, im, n);
}

} // namespace

template <DataType Kind, typename T, int Direction>
T Transform<Kind, T, Direction>::getScale(Scaling scaling) const
{
    const bool standard = scaling == Scaling::Standard;
    // Forward classes scale only for True, and inverse classes only for Standard. For n = 4, a
    // forward transform returns 1 for Standard and 0.25 for True; an inverse one returns the
    // reverse.
    const bool reciprocalScale = Direction > 0 ? !standard : standard;
    return reciprocalScale ? reciprocal<T>(mData->length()) : T(1);
}

// The forward classes' execute is their raw transform; the inverse classes'
// executeRaw is. Every other form is one of those plus a scaling pass.

template <typename T>
void Fwd_RtoC<T>::execute(const T* input, T* outRe, T* outIm)
{
    forwardReal(*this->mData, input, outRe, outIm);
}

template <typename T>
void Fwd_RtoC<T>::executeRaw(const T* input, T* outRe, T* outIm)
{
    execute(input, outRe, outIm);
}

template <typename T>
void Fwd_RtoC<T>::executeTrue(const T* input, T* outRe, T* outIm)
{
    execute(input, outRe, outIm);
    // The packed spectrum has n/2 elements per array, and im[0] holds X[n/2], so that element is
    // scaled along with the rest.
    scale(outRe, outIm, reciprocal<T>(this->mData->length()), this->mData->length() / 2);
}

template <typename T>
void Fwd_RtoC<T>::execute(const T* input)
{
    forwardIntoWork(*this->mData, input);
}

template <typename T>
void Fwd_CtoC<T>::execute(const T* inRe, const T* inIm, T* outRe, T* outIm)
{
    complexTransform(*this->mData, inRe, inIm, outRe, outIm, kFFTDirection_Forward);
}

template <typename T>
void Fwd_CtoC<T>::executeRaw(const T* inRe, const T* inIm, T* outRe, T* outIm)
{
    execute(inRe, inIm, outRe, outIm);
}

template <typename T>
void Fwd_CtoC<T>::executeTrue(const T* inRe, const T* inIm, T* outRe, T* outIm)
{
    execute(inRe, inIm, outRe, outIm);
    scale(outRe, outIm, reciprocal<T>(this->mData->length()), this->mData->length());
}

template <typename T>
void Inv_CtoC<T>::execute(const T* inRe, const T* inIm, T* outRe, T* outIm)
{
    executeRaw(inRe, inIm, outRe, outIm);
    // The raw inverse gives n x, so multiplying by 1/n restores x.
    scale(outRe, outIm, reciprocal<T>(this->mData->length()), this->mData->length());
}

template <typename T>
void Inv_CtoC<T>::executeRaw(const T* inRe, const T* inIm, T* outRe, T* outIm)
{
    complexTransform(*this->mData, inRe, inIm, outRe, outIm, kFFTDirection_Inverse);
}

template <typename T>
void Inv_CtoC<T>::executeTrue(const T* inRe, const T* inIm, T* outRe, T* outIm)
{
    executeRaw(inRe, inIm, outRe, outIm);
}

template <typename T>
void Inv_CtoR<T>::execute(const T* inRe, const T* inIm, T* output)
{
    executeRaw(inRe, inIm, output);
    const unsigned n = this->mData->length();
    // The real output has n samples, twice the length of each spectrum array.
    vTLM_vsMul(output, reciprocal<T>(n), output, n);
}

template <typename T>
void Inv_CtoR<T>::executeRaw(const T* inRe, const T* inIm, T* output)
{
    inverseReal(*this->mData, inRe, inIm, output);
}

template <typename T>
void Inv_CtoR<T>::executeTrue(const T* inRe, const T* inIm, T* output)
{
    executeRaw(inRe, inIm, output);
}

// These explicit instantiations emit getScale for every kind, type and direction the derived
// classes use, matching the extern declarations of the derived classes in the header.
template class Transform<DataType::Real, float, 1>;
template class Transform<DataType::Real, double, 1>;
template class Transform<DataType::Complex, float, 1>;
template class Transform<DataType::Complex, double, 1>;
template class Transform<DataType::Complex, float, -1>;
template class Transform<DataType::Complex, double, -1>;
template class Transform<DataType::Real, float, -1>;
template class Transform<DataType::Real, double, -1>;
template class Fwd_RtoC<float>;
template class Fwd_RtoC<double>;
template class Fwd_CtoC<float>;
template class Fwd_CtoC<double>;
template class Inv_CtoC<float>;
template class Inv_CtoC<double>;
template class Inv_CtoR<float>;
template class Inv_CtoR<double>;

} // namespace vTLM_FFT
