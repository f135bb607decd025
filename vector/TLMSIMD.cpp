// Baseline definitions of TLMSIMD's special members (see TLMSIMD.h): this is
// the only object that emits them and the interface's vtable.
#include "vector/TLMSIMD.h"

TLMSIMD::TLMSIMD() noexcept = default;

TLMSIMD::~TLMSIMD() = default;
