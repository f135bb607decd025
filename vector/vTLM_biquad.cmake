# The vector library's biquad cascades (vTLM_biquad.cpp). The vectorised
# cascade filters through the IIR engine, so the vector library links it.
# Included from dsp/CMakeLists.txt until vector/CMakeLists.txt lists the file.
target_sources(vector PRIVATE ${CMAKE_CURRENT_LIST_DIR}/vTLM_biquad.cpp)
target_link_libraries(vector PUBLIC iir)
