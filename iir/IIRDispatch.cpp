// The entry points. Each loads the variant index and transfers the call,
// arguments untouched, to the chosen variant; index -1 reaches the first-call
// routine, which initialises and dispatches again. No lock: concurrent first
// calls each compute the same index from the same processor and store it, so
// every interleaving leaves a valid index.
#include "iir/IIRDispatch.h"

#include "iir/IIRCore.h"
#include "iir/IIREngine.h"
#include "iir/IIRVariants.h"

#include <atomic>

namespace {

// -1 selects the first-call cell; fltInit stores 0 to 3, which picks a variant's entry points.
std::atomic<int32_t> fltVariantIndex{-1};

void fltSafeInit()
{
    (void)fltInit();
}

// The first-call routines: initialise, then dispatch the same call again.
const IIREntryPoints kFirstCall{
    [](int32_t size) { fltSafeInit(); return fltsMalloc_8u(size); },
    [](void* ptr) { fltSafeInit(); fltsFree(ptr); },
    [](int32_t n, int32_t* size) { fltSafeInit(); return fltsIIRGetStateSize_BiQuad_32f(n, size); },
    [](int32_t n, int32_t* size) { fltSafeInit(); return fltsIIRGetStateSize_BiQuad_64f(n, size); },
    [](IIRState_32f** state, const float* taps, int32_t n, const float* dly, uint8_t* buffer) {
        // After fltInit the index is no longer -1, so this call to the public entry point reaches
        // the chosen variant instead of coming back here; the routines are listed in the member
        // order of IIREntryPoints.
        fltSafeInit();
        return fltsIIRInit_BiQuad_32f(state, taps, n, dly, buffer);
    },
    [](IIRState_64f** state, const double* taps, int32_t n, const double* dly, uint8_t* buffer) {
        fltSafeInit();
        return fltsIIRInit_BiQuad_64f(state, taps, n, dly, buffer);
    },
    [](IIRState_32f* state, const float* dly) { fltSafeInit(); return fltsIIRSetDlyLine_32f(state, dly); },
    [](IIRState_64f* state, const double* dly) { fltSafeInit(); return fltsIIRSetDlyLine_64f(state, dly); },
    [](const IIRState_32f* state, float* dly) { fltSafeInit(); return fltsIIRGetDlyLine_32f(state, dly); },
    [](const IIRState_64f* state, double* dly) { fltSafeInit(); return fltsIIRGetDlyLine_64f(state, dly); },
    [](float* samples, int32_t length, IIRState_32f* state) {
        fltSafeInit();
        return fltsIIR_32f_I(samples, length, state);
    },
    [](double* samples, int32_t length, IIRState_64f* state) {
        fltSafeInit();
        return fltsIIR_64f_I(samples, length, state);
    },
    [](float* a, float* b, int32_t length, IIRState_32f* sa, IIRState_32f* sb) {
        fltSafeInit();
        return fltsIIR2_32f_I(a, b, length, sa, sb);
    },
    [](float* const* x, int32_t length, IIRState_32f* const* s) {
        fltSafeInit();
        return fltsIIR4_32f_I(x, length, s);
    }};

// Cells: first-call routines, sse_, avx_, avx2_, avx512_, and the empty cell of
// index 4, which is never stored.
const IIREntryPoints* const kDispatch[6] = {&kFirstCall,          &iirVariantSse.entry,
                                            &iirVariantAvx.entry, &iirVariantAvx2.entry,
                                            &iirVariantAvx512.entry, nullptr};

const IIREntryPoints& chosen()
{
    // Index -1 to 3 maps to cells 0 to 4; a relaxed load suffices because every cell it reaches is
    // a constant table.
    return *kDispatch[fltVariantIndex.load(std::memory_order_relaxed) + 1];
}

const IIRVariantTable* const kTables[4] = {&iirVariantSse, &iirVariantAvx, &iirVariantAvx2,
                                           &iirVariantAvx512};

}  // namespace

int32_t fltInit()
{
    // Every detected feature is requested, so the filtering in ownSetCpuFeaturesAndIdx only
    // removes features whose OS state is not saved.
    uint64_t detected = 0;
    (void)fltGetCpuFeatures(&detected, nullptr);
    int32_t index = 0;
    int32_t status = ownSetCpuFeaturesAndIdx(detected, &index);
    // The index is stored whatever the status, so later entry-point calls never return to the
    // first-call routines.
    fltVariantIndex.store(index, std::memory_order_relaxed);
    // Status 20 replaces any other status but leaves the chosen index in place.
    if (!fltIsReferenceVendor())
        status = kFltStsWrongVendor;
    return status;
}

int32_t fltGetVariantIndex()
{
    return fltVariantIndex.load(std::memory_order_relaxed);
}

const IIRVariantTable& fltVariantTable(int32_t index)
{
    // index must be 0 to 3; kTables holds the four variant tables in index order.
    return *kTables[index];
}

void fltTestSetVariantIndex(int32_t index)
{
    // -1 sends the next entry-point call through initialisation again.
    fltVariantIndex.store(index, std::memory_order_relaxed);
}

void* fltsMalloc_8u(int32_t size)
{
    // Each entry point forwards its arguments unchanged to whichever cell the index selects at the
    // moment of the call.
    return chosen().fltsMalloc_8u(size);
}

void fltsFree(void* ptr)
{
    chosen().fltsFree(ptr);
}

int32_t fltsIIRGetStateSize_BiQuad_32f(int32_t numSections, int32_t* bufferSize)
{
    return chosen().fltsIIRGetStateSize_BiQuad_32f(numSections, bufferSize);
}

int32_t fltsIIRGetStateSize_BiQuad_64f(int32_t numSections, int32_t* bufferSize)
{
    return chosen().fltsIIRGetStateSize_BiQuad_64f(numSections, bufferSize);
}

int32_t fltsIIRInit_BiQuad_32f(IIRState_32f** state, const float* taps, int32_t numSections,
                               const float* delayLine, uint8_t* buffer)
{
    return chosen().fltsIIRInit_BiQuad_32f(state, taps, numSections, delayLine, buffer);
}

int32_t fltsIIRInit_BiQuad_64f(IIRState_64f** state, const double* taps, int32_t numSections,
                               const double* delayLine, uint8_t* buffer)
{
    return chosen().fltsIIRInit_BiQuad_64f(state, taps, numSections, delayLine, buffer);
}

int32_t fltsIIRSetDlyLine_32f(IIRState_32f* state, const float* delayLine)
{
    return chosen().fltsIIRSetDlyLine_32f(state, delayLine);
}

int32_t fltsIIRSetDlyLine_64f(IIRState_64f* state, const double* delayLine)
{
    return chosen().fltsIIRSetDlyLine_64f(state, delayLine);
}

int32_t fltsIIRGetDlyLine_32f(const IIRState_32f* state, float* delayLine)
{
    return chosen().fltsIIRGetDlyLine_32f(state, delayLine);
}

int32_t fltsIIRGetDlyLine_64f(const IIRState_64f* state, double* delayLine)
{
    return chosen().fltsIIRGetDlyLine_64f(state, delayLine);
}

int32_t fltsIIR_32f_I(float* samples, int32_t length, IIRState_32f* state)
{
    return chosen().fltsIIR_32f_I(samples, length, state);
}

int32_t fltsIIR_64f_I(double* samples, int32_t length, IIRState_64f* state)
{
    return chosen().fltsIIR_64f_I(samples, length, state);
}

int32_t fltsIIR2_32f_I(float* a, float* b, int32_t length, IIRState_32f* sa, IIRState_32f* sb)
{
    return chosen().fltsIIR2_32f_I(a, b, length, sa, sb);
}

int32_t fltsIIR4_32f_I(float* const* x, int32_t length, IIRState_32f* const* s)
{
    return chosen().fltsIIR4_32f_I(x, length, s);
}
