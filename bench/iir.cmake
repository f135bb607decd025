# IIR engine: every variant against a plain scalar loop, ratios printed in one
# run. Shares the tests' helpers (variant tables, states, signals).
tlm_add_bench(iir_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/IIRBench.cpp ${PROJECT_SOURCE_DIR}/tests/iir/IIRTestSupport.cpp
  LIBS iir)
target_include_directories(iir_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/iir)
