# DSP building blocks: the convolver's direct and FFT paths around the
# crossover it computes, and the engine cascade against the portable one.
tlm_add_bench(dsp_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/DSPBench.cpp LIBS dsp)
