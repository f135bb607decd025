# The drawing layer: one typical meter frame at the window's base size and at
# twice that, timed against the 60 Hz frame budget.
tlm_add_bench(skia_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SkiaBench.cpp
  LIBS skia)
