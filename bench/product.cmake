# The product DSP's block processing (inside its host-side holder, as the
# plug-in runs it) against libebur128 with all of its modes on the same
# signal, in one run. libebur128 is an independent implementation of the
# loudness standard, used only here as the baseline.
find_package(PkgConfig REQUIRED)
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
tlm_add_bench(product_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProductBench.cpp
  LIBS dsp PkgConfig::EBUR128)
