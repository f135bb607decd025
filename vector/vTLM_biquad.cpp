/*
 * Runs a cascade of biquad stages in three forms. Biquad is the portable transposed direct-form II
 * recursion over a taps array (six per stage: b0, b1, b2, 1, a1, a2) and a delays array (two per
 * stage). Scalar runs samples through Biquad's per-sample step. Vectorized hands the same taps and
 * delays to the IIR engine whenever a state can be built, and otherwise falls back to Biquad's
 * recursion. While an engine state exists, its delay line is the live memory: Vectorized copies it
 * into mDelays before coefficients change and writes mDelays back after clear or copyDelays.
 * processPair and processQuad filter two or four matching float cascades in one engine call.
 */
#include "vector/vTLM_biquad.h"

#include "iir/IIREngine.h"
#include "vector/vTLM_Internal.h"

#include <cstdint>
#include <cstring>

namespace vTLM_biquad
{
namespace
{
// The engine entry points for one sample type.
template <typename T>
struct EngineCalls;

// Maps each engine step (state size, initialisation, delay-line get and set, in-place filtering)
// to the 32-bit calls. The double specialisation below mirrors it with the 64-bit calls.
template <>
struct EngineCalls<float>
{
    using State = IIRState_32f;
    static int32_t stateSize(int32_t sections, int32_t* size) { return fltsIIRGetStateSize_BiQuad_32f(sections, size); }
    static int32_t init(State** state, const float* taps, int32_t sections, const float* delays, uint8_t* buffer)
    {
        return fltsIIRInit_BiQuad_32f(state, taps, sections, delays, buffer);
    }
    static int32_t getDelays(const State* state, float* delays) { return fltsIIRGetDlyLine_32f(state, delays); }
    static int32_t setDelays(State* state, const float* delays) { return fltsIIRSetDlyLine_32f(state, delays); }
    static int32_t filter(float* samples, int32_t length, State* state) { return fltsIIR_32f_I(samples, length, state); }
};

template <>
struct EngineCalls<double>
{
    using State = IIRState_64f;
    static int32_t stateSize(int32_t sections, int32_t* size) { return fltsIIRGetStateSize_BiQuad_64f(sections, size); }
    static int32_t init(State** state, const double* taps, int32_t sections, const double* delays, uint8_t* buffer)
    {
        return fltsIIRInit_BiQuad_64f(state, taps, sections, delays, buffer);
    }
    static int32_t getDelays(const State* state, double* delays) { return fltsIIRGetDlyLine_64f(state, delays); }
    static int32_t setDelays(State* state, const double* delays) { return fltsIIRSetDlyLine_64f(state, delays); }
    static int32_t filter(double* samples, int32_t length, State* state) { return fltsIIR_64f_I(samples, length, state); }
};

template <typename T>
void zero(T* p, unsigned n) noexcept
{
    // Skipping n = 0 means the pointer of an empty array is never handed to memset.
    if (n != 0)
        std::memset(p, 0, sizeof(T) * n);
}
} // namespace

// ---------------------------------------------------------------------------
// Biquad: the portable cascade

template <typename T>
Biquad<T>::Biquad(unsigned maxStages) : mMaxStages(maxStages), mTaps(6 * maxStages), mDelays(2 * maxStages)
{
    // Sets b0 and the fixed a0 slot of every stage to 1. setCoefficients writes the a0 slot again
    // as 1.
    for (unsigned k = 0; k < maxStages; ++k)
    {
        mTaps.data()[6 * k + 0] = T(1);
        mTaps.data()[6 * k + 3] = T(1);
    }
}

template <typename T>
Biquad<T>::Biquad(const Biquad& other)
    : mMaxStages(other.mMaxStages), mNumStages(other.mNumStages), mTaps(other.mTaps), mDelays(2 * other.mMaxStages)
{
    // The delays come through other.getDelays, which copies only the active stages' memory, or
    // zeros when other has no stages.
    other.getDelays(mDelays.data());
}

template <typename T>
Biquad<T>& Biquad<T>::operator=(const Biquad& other)
{
    if (this != &other)
        assignFrom(other);
    return *this;
}

template <typename T>
void Biquad<T>::assignFrom(const Biquad& other)
{
    // The delays array is reallocated only when the capacity differs. The taps are taken whole by
    // assignment.
    if (mMaxStages != other.mMaxStages)
    {
        mMaxStages = other.mMaxStages;
        mDelays = TLMArray<T>(2 * mMaxStages);
    }
    mNumStages = other.mNumStages;
    mTaps = other.mTaps;
    // getDelays writes only the stages other uses: clear the rest first, so a
    // stage brought back later starts at rest instead of from stale memory.
    zero(mDelays.data(), mDelays.size());
    other.getDelays(mDelays.data());
}

template <typename T>
void Biquad<T>::clear() noexcept
{
    zero(mDelays.data(), mDelays.size());
}

template <typename T>
void Biquad<T>::copyDelays(const Biquad& other) noexcept
{
    // Clears first because getDelays fills only other's active stages, leaving the rest of this
    // array at zero.
    clear();
    other.getDelays(mDelays.data());
}

template <typename T>
void Biquad<T>::getDelays(T* destination) const noexcept
{
    // With stages, 2·mNumStages values are copied. With none, 2·mMaxStages zeros are written, so
    // destination must hold 2·mMaxStages values.
    if (mNumStages != 0)
        std::memcpy(destination, mDelays.data(), sizeof(T) * 2 * mNumStages);
    else
        zero(destination, 2 * mMaxStages);
}

template <typename T>
void Biquad<T>::setCoefficients(unsigned nStages, const double* coefficients) noexcept
{
    // When the stage count changes, the delays from stage nStages up are zeroed, so a stage added
    // later starts at rest. The kept stages keep their memory. nStages must be at most mMaxStages,
    // because the count 2 * (mMaxStages - nStages) is unsigned.
    if (nStages != mNumStages)
    {
        mNumStages = nStages;
        zero(mDelays.data() + 2 * nStages, 2 * (mMaxStages - nStages));
    }
    T* taps = mTaps.data();
    for (unsigned k = 0; k < nStages; ++k)
    {
        // The input holds five doubles per stage (b0, b1, b2, a1, a2). They are cast to T and
        // spread into the six-slot row with 1 in slot 3.
        const double* c = coefficients + 5 * k;
        T* row = taps + 6 * k;
        row[0] = static_cast<T>(c[0]);
        row[1] = static_cast<T>(c[1]);
        row[2] = static_cast<T>(c[2]);
        row[3] = T(1);
        row[4] = static_cast<T>(c[3]);
        row[5] = static_cast<T>(c[4]);
    }
}

template <typename T>
void Biquad<T>::processSample(T* sample) noexcept
{
    T x = *sample;
    const T* taps = mTaps.data();
    T* delays = mDelays.data();
    // Each stage's output is the next stage's input.
    for (unsigned k = 0; k < mNumStages; ++k)
    {
        const T* row = taps + 6 * k;
        T* s = delays + 2 * k;
        // Transposed direct form II: y = b0 x + s0, then the new s0 = b1 x + s1 - a1 y and the new
        // s1 = b2 x - a2 y.
        const T y = row[0] * x + s[0];
        s[0] = (row[1] * x + s[1]) - row[4] * y;
        s[1] = row[2] * x - row[5] * y;
        x = y;
    }
    *sample = x;
}

template <typename T>
void Biquad<T>::processSampleSingleStageUnrolled(T* samples) noexcept
{
    const T* row = mTaps.data();
    const T b0 = row[0], b1 = row[1], b2 = row[2], a1 = row[4], a2 = row[5];
    T* s = mDelays.data();
    T x[8];
    T y[8];
    for (int j = 0; j < 8; ++j)
        x[j] = samples[j];

    // The first two outputs draw on the stored delays. From j = 2 on, the outputs use the direct
    // difference equation on the eight inputs and the earlier outputs.
    y[0] = b0 * x[0] + s[0];
    y[1] = ((b1 * x[0] + b0 * x[1]) + s[1]) - a1 * y[0];
    for (int j = 2; j < 8; ++j)
        y[j] = ((b2 * x[j - 2] + b1 * x[j - 1]) + b0 * x[j]) - (a1 * y[j - 1] + a2 * y[j - 2]);
    // Rebuilds the delays that eight steps of processSample would leave. For example, s0 = b1 x7 +
    // s1(after x6) - a1 y7, which is b2 x6 + b1 x7 - a1 y7 - a2 y6. This lets the next call
    // continue seamlessly, though the grouping of terms can round differently from processSample.
    s[0] = (b2 * x[6] + b1 * x[7]) - (a1 * y[7] + a2 * y[6]);
    s[1] = b2 * x[7] - a2 * y[7];

    for (int j = 0; j < 8; ++j)
        samples[j] = y[j];
}

template <typename T>
void Biquad<T>::process(T* samples, unsigned count) noexcept
{
    unsigned i = 0;
    // The unrolled path is used only with exactly one stage and only for whole blocks of eight.
    // Example: count 20 runs two blocks (16 samples) and then 4 samples one at a time.
    if (mNumStages == 1)
        for (; i + 8 <= count; i += 8)
            processSampleSingleStageUnrolled(samples + i);
    for (; i < count; ++i)
        processSample(samples + i);
}

// ---------------------------------------------------------------------------
// Scalar

template <typename T>
void Scalar<T>::processSample(T* sample) noexcept
{
    Biquad<T>::processSample(sample);
}

// ---------------------------------------------------------------------------
// Vectorized: the cascade on the IIR engine

template <typename T>
struct Vectorized<T>::Engine
{
    typename EngineCalls<T>::State* state = nullptr; // null until a state is built
    uint8_t* buffer = nullptr;                        // from fltsMalloc_8u; null when its size is 0

    ~Engine() { fltsFree(buffer); }
};

// Holds an engine with no buffer. usesEngine stays false until a state is built.
template <typename T>
Vectorized<T>::Vectorized() : mEngine(std::make_unique<Engine>())
{
}

template <typename T>
Vectorized<T>::Vectorized(unsigned maxStages) : Biquad<T>(maxStages), mEngine(std::make_unique<Engine>())
{
    // Sizes the engine buffer for mMaxStages stages. No state exists until setCoefficients builds
    // one.
    allocateEngine();
}

template <typename T>
Vectorized<T>::Vectorized(const Vectorized& other) : Biquad<T>(other), mEngine(std::make_unique<Engine>())
{
    // The copy gets its own buffer and builds its state from the copied taps and delays, so the
    // two objects share no engine memory.
    allocateEngine();
    buildEngineState();
}

template <typename T>
Vectorized<T>& Vectorized<T>::operator=(const Vectorized& other)
{
    if (this == &other)
        return *this;
    // assignFrom may change mMaxStages, so the old capacity is kept to decide whether the buffer
    // must be reallocated.
    const unsigned oldMaxStages = this->mMaxStages;
    this->assignFrom(other);
    if (this->mMaxStages != oldMaxStages)
    {
        // Replacing the Engine destroys the old one, which frees its buffer.
        mEngine = std::make_unique<Engine>();
        allocateEngine();
    }
    // Always rebuilt, because taps and delays have changed.
    buildEngineState();
    return *this;
}

template <typename T>
Vectorized<T>::~Vectorized() = default;

template <typename T>
void Vectorized<T>::allocateEngine()
{
    // The engine refuses 0 sections and then leaves the size at 0: no buffer,
    // and the cascade stays on the portable recursion.
    int32_t size = 0;
    EngineCalls<T>::stateSize(static_cast<int32_t>(this->mMaxStages), &size);
    if (size > 0)
        mEngine->buffer = static_cast<uint8_t*>(fltsMalloc_8u(size));
}

template <typename T>
void Vectorized<T>::buildEngineState() noexcept
{
    // Cleared first, so zero stages or a refused initialisation leaves the portable path in use.
    mEngine->state = nullptr;
    if (this->mNumStages == 0)
        return;
    typename EngineCalls<T>::State* state = nullptr;
    const int32_t status = EngineCalls<T>::init(&state, this->mTaps.data(), static_cast<int32_t>(this->mNumStages),
                                                this->mDelays.data(), mEngine->buffer);
    // A refused initialisation leaves no usable state: keep the memory in the
    // delays array and filter with the portable recursion instead.
    if (status == kIIRStsNoErr)
        mEngine->state = state;
}

template <typename T>
bool Vectorized<T>::usesEngine() const noexcept
{
    // Also tells processPair and processQuad whether the joint engine calls apply.
    return mEngine->state != nullptr;
}

template <typename T>
typename Vectorized<T>::EngineState* Vectorized<T>::engineState() const noexcept
{
    return mEngine->state;
}

template <typename T>
void Vectorized<T>::clear() noexcept
{
    Biquad<T>::clear();
    // After the delays array is zeroed, it is pushed into the live engine delay line.
    if (mEngine->state != nullptr)
        EngineCalls<T>::setDelays(mEngine->state, this->mDelays.data());
}

template <typename T>
void Vectorized<T>::copyDelays(const Biquad<T>& other) noexcept
{
    // Takes other's active delays into mDelays, then loads them into the engine when one is
    // running.
    Biquad<T>::clear();
    other.getDelays(this->mDelays.data());
    if (mEngine->state != nullptr)
        EngineCalls<T>::setDelays(mEngine->state, this->mDelays.data());
}

template <typename T>
void Vectorized<T>::getDelays(T* destination) const noexcept
{
    // No stages gives zeros. A live engine reads its own delay line. Otherwise the portable delays
    // array is copied.
    if (this->mNumStages == 0)
        zero(destination, 2 * this->mMaxStages);
    else if (mEngine->state != nullptr)
        EngineCalls<T>::getDelays(mEngine->state, destination);
    else
        Biquad<T>::getDelays(destination);
}

template <typename T>
void Vectorized<T>::setCoefficients(unsigned nStages, const double* coefficients) noexcept
{
    // While the engine runs, its delay line is the live memory: stage it in
    // the delays array so that the new state starts from it.
    if (this->mNumStages != 0 && mEngine->state != nullptr)
        EngineCalls<T>::getDelays(mEngine->state, this->mDelays.data());
    // Biquad::setCoefficients zeroes the delays of dropped or added stages before the new state
    // reads them.
    Biquad<T>::setCoefficients(nStages, coefficients);
    // The new state is built from the new taps and the staged delays.
    buildEngineState();
}

template <typename T>
void Vectorized<T>::process(T* samples, unsigned count) noexcept
{
    // With no stages the samples are left as they are and the engine is not called.
    if (this->mNumStages == 0)
        return;
    if (mEngine->state != nullptr)
        EngineCalls<T>::filter(samples, static_cast<int32_t>(count), mEngine->state);
    else
        Biquad<T>::process(samples, count);
}

template <typename T>
void processPair(Vectorized<T>& a, T* aSamples, Vectorized<T>& b, T* bSamples, unsigned count) noexcept
{
    // The joint two-channel call is used only for float, a non-zero count, equal non-zero stage
    // counts and live engine states on both sides. Otherwise each cascade is processed on its own.
    if constexpr (std::is_same_v<T, float>)
        if (count != 0 && a.numStages() != 0 && a.numStages() == b.numStages() && a.usesEngine() && b.usesEngine())
        {
            fltsIIR2_32f_I(aSamples, bSamples, static_cast<int32_t>(count), a.engineState(), b.engineState());
            return;
        }
    a.process(aSamples, count);
    b.process(bSamples, count);
}

template <typename T>
void processQuad(Vectorized<T>* const (&c)[4], T* const (&x)[4], unsigned count) noexcept
{
    if constexpr (std::is_same_v<T, float>)
    {
        // All four cascades must match the first one's non-zero stage count and have live engine
        // states.
        bool engine = count != 0 && c[0]->numStages() != 0;
        for (const Vectorized<T>* v : c)
            engine = engine && v->numStages() == c[0]->numStages() && v->usesEngine();
        if (engine)
        {
            IIRState_32f* const states[4] = {c[0]->engineState(), c[1]->engineState(), c[2]->engineState(),
                                             c[3]->engineState()};
            fltsIIR4_32f_I(x, static_cast<int32_t>(count), states);
            return;
        }
    }
    // Falls back to two pairs, and each pair can still take the joint two-channel call.
    processPair(*c[0], x[0], *c[1], x[1], count);
    processPair(*c[2], x[2], *c[3], x[3], count);
}

void processTwoSections(const float* const* src, double* const* dst, double* const* memory, unsigned channels,
                        const double* coefficients, unsigned n) noexcept
{
    // Forwards to the kernel set, which reads float input, writes double output and keeps a memory
    // per channel.
    vtlm_detail::kernels().vTwoBiquads(src, dst, memory, channels, coefficients, n);
}

// Explicit instantiations for both sample types, so the templates can be used from other files.
template void processPair(Vectorized<float>&, float*, Vectorized<float>&, float*, unsigned) noexcept;
template void processPair(Vectorized<double>&, double*, Vectorized<double>&, double*, unsigned) noexcept;
template void processQuad(Vectorized<float>* const (&)[4], float* const (&)[4], unsigned) noexcept;
template void processQuad(Vectorized<double>* const (&)[4], double* const (&)[4], unsigned) noexcept;

template class Biquad<float>;
template class Biquad<double>;
template class Scalar<float>;
template class Scalar<double>;
template class Vectorized<float>;
template class Vectorized<double>;

} // namespace vTLM_biquad
