#pragma once
// Counts the heap allocations of the test executable: global operator new in
// every form and, in builds without a sanitizer (which owns malloc then), the
// C allocation functions too.

namespace tlm_test
{

/** Allocations made so far by the whole process. */
long allocationCount();

} // namespace tlm_test
