#pragma once
// Biquad cascades: second-order IIR sections in series that filter a block of
// samples in place, for float and double samples. Each section is
//   H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2)
// run as a transposed direct form II:
//   y = b0 x + s1;  s1 = (b1 x + s2) - a1 y;  s2 = b2 x - a2 y.
//
// - Biquad<T>: the base and the portable recursion, sample by sample.
// - Scalar<T>: the portable cascade as a class of its own.
// - Vectorized<T>: the same interface on the IIR filter engine, which filters
//   whole blocks at a time. When the engine cannot build a state (no buffer,
//   or taps it refuses) the cascade keeps filtering with the portable
//   recursion instead of through a half-built state.
// - processTwoSections: two sections in double precision on float channels
//   side by side, through the vector kernels, with memory the caller keeps.
//
// Coefficients come as 5 doubles per stage (b0 b1 b2 a1 a2); taps are stored
// as 6 values of T per stage (b0 b1 b2 a0 a1 a2, a0 = 1), the engine's row
// layout; filter memory is 2 values per stage (s1, s2), the engine's delay
// line layout, so memory moves freely between the two kinds.
//
// A cascade belongs to one thread at a time. Construction, copy and
// assignment allocate; process, processSample, setCoefficients, clear,
// getDelays and copyDelays never allocate, lock or throw.

#include "vector/TLMArray.h"

#include <memory>
#include <type_traits>

struct IIRState_32f;
struct IIRState_64f;

namespace vTLM_biquad
{

template <typename T>
class Biquad
{
public:
    /** No stage, no storage. */
    Biquad() noexcept = default;

    /** Capacity of maxStages stages, none in use: every stage's taps set to
        pass-through and all filter memory zero. Allocates. */
    explicit Biquad(unsigned maxStages);

    /** Same capacity, stages and taps as other, and other's filter memory, so
        the copy continues exactly as other would. Allocates. */
    Biquad(const Biquad& other);

    /** Takes other's capacity, stages, taps and filter memory; the memory of
        stages other does not use is cleared. Allocates when the capacity or
        the taps' length differ. */
    Biquad& operator=(const Biquad& other);

    virtual ~Biquad() = default;

    /** Sets all filter memory to zero. */
    virtual void clear() noexcept;

    /** Takes over other's filter memory (clear, then other's getDelays).
        other (of either kind) must have no more stages of capacity than this
        cascade. */
    virtual void copyDelays(const Biquad& other) noexcept;

    /** Writes the filter memory (2 values per stage in use) to destination,
        or 2 x maxStages zeros when no stage is in use. destination must hold
        2 x maxStages values. */
    virtual void getDelays(T* destination) const noexcept;

    /** Filters count samples in place; nothing happens with no stage. */
    virtual void process(T* samples, unsigned count) noexcept;

    /** Installs nStages (<= maxStages) stages from 5 x nStages coefficients
        b0 b1 b2 a1 a2. Stages that stay in use keep their memory; when the
        count changes, the memory of stages nStages and above is cleared, so a
        stage that comes back starts at rest. */
    virtual void setCoefficients(unsigned nStages, const double* coefficients) noexcept;

    /** Filters one sample in place through every stage in use. */
    virtual void processSample(T* sample) noexcept;

    /** Filters 8 samples in place through stage 0 only (the unrolled
        single-stage path of process()). */
    virtual void processSampleSingleStageUnrolled(T* samples) noexcept;

    /** Capacity in stages. */
    unsigned maxStages() const noexcept { return mMaxStages; }
    /** Stages in use; 0 passes samples through. */
    unsigned numStages() const noexcept { return mNumStages; }
    /** Taps, 6 per stage (b0 b1 b2 a0 a1 a2). */
    const TLMArray<T>& taps() const noexcept { return mTaps; }
    /** Staging area of the filter memory, 2 per stage. */
    TLMArray<T>& delays() noexcept { return mDelays; }

protected:
    /** The shared part of assignment: capacity, stages, taps and memory. */
    void assignFrom(const Biquad& other);

    unsigned mMaxStages = 0;
    unsigned mNumStages = 0;
    TLMArray<T> mTaps;
    TLMArray<T> mDelays;
};

template <typename T>
class Scalar : public Biquad<T>
{
public:
    Scalar() noexcept = default;
    explicit Scalar(unsigned maxStages) : Biquad<T>(maxStages) {}
    ~Scalar() override = default;

    void processSample(T* sample) noexcept override;
};

template <typename T>
class Vectorized : public Biquad<T>
{
public:
    /** No stage, no storage; no engine call. */
    Vectorized();

    /** Capacity of maxStages stages and an engine buffer sized for them (the
        engine state is built by the first setCoefficients with stages).
        Allocates. */
    explicit Vectorized(unsigned maxStages);

    /** A copy with its own engine state, filtering exactly as other does.
        Allocates. */
    Vectorized(const Vectorized& other);

    /** As Biquad's assignment, then the engine state is rebuilt from the
        taken taps and memory (a new buffer when the capacity changed). */
    Vectorized& operator=(const Vectorized& other);

    ~Vectorized() override;

    void clear() noexcept override;
    void copyDelays(const Biquad<T>& other) noexcept override;
    void getDelays(T* destination) const noexcept override;
    void process(T* samples, unsigned count) noexcept override;
    void setCoefficients(unsigned nStages, const double* coefficients) noexcept override;

    /** True while blocks run through the engine (a state is built); false
        while the portable recursion stands in. */
    bool usesEngine() const noexcept;

    /** The IIR engine's state type for T. */
    using EngineState = std::conditional_t<std::is_same_v<T, float>, IIRState_32f, IIRState_64f>;

    /** The engine state for in-place filtering, or null while none is built. */
    EngineState* engineState() const noexcept;

private:
    struct Engine;
    void allocateEngine();
    void buildEngineState() noexcept;

    std::unique_ptr<Engine> mEngine;
};

/** a.process(aSamples, count), then b.process(bSamples, count), with the
    same results; two float cascades on the engine with the same number of
    stages (a stereo pair through one filter) are filtered side by side, which
    is faster. a and b must be distinct cascades, and the sample arrays
    distinct and not overlapping. */
template <typename T>
void processPair(Vectorized<T>& a, T* aSamples, Vectorized<T>& b, T* bSamples, unsigned count) noexcept;

/** processPair(*c[0], x[0], *c[1], x[1], count), then the same for c[2] and
    c[3], with the same results; four float cascades on the engine with the
    same number of stages (two analyses of a stereo pair) are filtered side by
    side, which is faster still. The four cascades must be distinct, and the
    sample arrays distinct and not overlapping. */
template <typename T>
void processQuad(Vectorized<T>* const (&c)[4], T* const (&x)[4], unsigned count) noexcept;

/** Two biquad sections in series, in double precision, on up to four
    channels side by side (the active kernel set's vTwoBiquads): for
    c < channels (1 to 4) and i < n, dst[c][i] is the output for src[c][i];
    coefficients holds b0 b1 b2 a1 a2 of each section (a0 = 1), the same for
    every channel; memory[c] holds channel c's direct form I memory, x1 x2 y1
    y2 of each section, read first and written last. A channel's outputs do
    not depend on the channels beside it nor on how its signal is split into
    calls. Never allocates, locks or throws. */
void processTwoSections(const float* const* src, double* const* dst, double* const* memory, unsigned channels,
                        const double* coefficients, unsigned n) noexcept;

extern template class Biquad<float>;
extern template class Biquad<double>;
extern template class Scalar<float>;
extern template class Scalar<double>;
extern template class Vectorized<float>;
extern template class Vectorized<double>;

} // namespace vTLM_biquad
