# IIR engine: every variant against a plain scalar loop, ratios printed in one
# run. Shares the tests' helpers (variant tables, states and the builder of
# direct-form states, signals).
tlm_add_bench(iir_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/IIRBench.cpp ${PROJECT_SOURCE_DIR}/tests/iir/IIRTestSupport.cpp
          ${PROJECT_SOURCE_DIR}/tests/iir/TestStates.cpp
  LIBS iir)
target_include_directories(iir_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/iir)
