# The product DSP's block processing (inside its host-side holder, as the
# plug-in runs it) against the plain reference meter of the loudness tests
# doing all of its measurements on the same signal, in one run.
tlm_add_bench(product_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProductBench.cpp
  LIBS dsp)
target_include_directories(product_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/loudness)
