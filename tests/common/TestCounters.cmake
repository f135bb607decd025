# tlm_test_counters: the allocation and lock counters of the tests that prove
# code real-time safe (see TestCounters.h). An object library, because its
# replacement malloc, operator new and pthread_mutex_lock are referenced by
# nothing in the test itself and a static library would drop them; an
# executable gets them by listing tlm_test_counters in its LIBS.
add_library(tlm_test_counters OBJECT ${CMAKE_CURRENT_LIST_DIR}/TestCounters.cpp)
target_include_directories(tlm_test_counters PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(tlm_test_counters PUBLIC ${CMAKE_DL_LIBS})
