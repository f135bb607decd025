# The window at 60 Hz: the plug-in's test tree through the frame path and the
# OpenGL renderer, printed as a share of one core; then the built plug-in's
# real window in the project's host, as the host process's cores. Needs X
# with GLX.
if(TARGET ui)
  find_package(X11 REQUIRED)
  find_package(OpenGL REQUIRED COMPONENTS GLX)
  tlm_add_bench(ui_bench
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/UIBench.cpp
      ${PROJECT_SOURCE_DIR}/tests/skia/GLTestContext.cpp
      ${PROJECT_SOURCE_DIR}/plugin/KRTTestTree.cpp
    LIBS ui OpenGL::GLX X11::X11)
  target_include_directories(ui_bench PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  if(TARGET tlm-vsthost AND TARGET Quarvel_VST)
    target_compile_definitions(ui_bench PRIVATE TLM_PLUGIN_SO="${TLM_PLUGIN_SO}" TLM_VSTHOST="$<TARGET_FILE:tlm-vsthost>")
    add_dependencies(ui_bench Quarvel_VST tlm-vsthost)
  endif()
endif()
