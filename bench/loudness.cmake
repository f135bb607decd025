# Loudness analysis: the product's whole metering chain against the plain
# reference meter of the loudness tests, on the same signal in one run.
tlm_add_bench(loudness_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LoudnessBench.cpp
  LIBS dsp)
target_include_directories(loudness_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/loudness)
