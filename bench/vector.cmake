# Vector library: the AVX2+FMA and SSE4.1 kernels against plain scalar loops.
tlm_add_bench(vector_kernels_bench SOURCES VectorKernelsBench.cpp LIBS vector)
