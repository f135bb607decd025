#pragma once
// Internal: the processor index of the entry-point dispatch and its
// initialisation. Baseline code only (tests, the dispatcher).
#include <cstdint>

struct IIRVariantTable;

/// Detects the processor, chooses the variant index and stores it. Returns 0,
/// 20 (another vendor; the index is still chosen by the features), 36, 49 (a
/// feature present but not enabled by the operating system) or 51.
int32_t fltInit();

/// The variant index: -1 before initialisation, then 0 sse_, 1 avx_, 2 avx2_,
/// 3 avx512_.
int32_t fltGetVariantIndex();

/// The table of a variant index 0 to 3.
const IIRVariantTable& fltVariantTable(int32_t index);

/// Test hook: stores a variant index (-1 makes the next entry-point call
/// initialise again). Never called by the engine.
void fltTestSetVariantIndex(int32_t index);
