# IIR engine: every variant against a plain scalar loop, ratios printed in one run.
tlm_add_bench(iir_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/IIRBench.cpp LIBS iir)
