# Preparation of the product DSP per host sample rate: build time, heap and
# the true-peak converter, against 48 kHz in the same run.
tlm_add_bench(preparation_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PreparationBench.cpp
  LIBS dsp)
