# FFT benchmark: the vector library's real forward plus inverse transform
# against FFTW (single precision, planned with FFTW_MEASURE) in the same run.
# FFTW is a benchmark reference only; nothing of the product links it.
find_library(TLM_FFTW3F_LIBRARY fftw3f)
find_path(TLM_FFTW3_INCLUDE_DIR fftw3.h)
if(TLM_FFTW3F_LIBRARY AND TLM_FFTW3_INCLUDE_DIR)
  tlm_add_bench(fft_bench SOURCES FFTBench.cpp LIBS vector ${TLM_FFTW3F_LIBRARY})
  target_include_directories(fft_bench PRIVATE ${TLM_FFTW3_INCLUDE_DIR})
else()
  message(STATUS "FFTW3 single precision not found: fft_bench is not built")
endif()
