# Compile policy shared by every target.
#
# Many results must match to the bit, so the compiler may not fuse a*b+c
# into FMA (-ffp-contract=off) and may not relax IEEE semantics (no fast-math).
# The baseline instruction set is SSE4.1; wider instruction sets appear only in
# the kernel translation units that set their own flags on their own files, so
# the binary still runs on any SSE4.1 processor. Never -march=native.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

add_compile_options(
  -ffp-contract=off
  -fno-fast-math
  -msse4.1
  # A plug-in must be unloadable: GNU unique symbols pin the .so in memory.
  # (Only GCC makes them; clang, used for the fuzz targets, has no such flag.)
  $<$<OR:$<COMPILE_LANG_AND_ID:C,GNU>,$<COMPILE_LANG_AND_ID:CXX,GNU>>:-fno-gnu-unique>
  -Wall -Wextra)

# Our own files build without warnings; the test command (tools/test) makes
# every warning an error so that it stays so. The framework's sources are
# compiled without warnings (cmake/Juce.cmake) and its headers are system
# headers, so neither can stop a build.
option(TLM_WARNINGS_AS_ERRORS "Make every compiler warning an error (the test command's builds)" OFF)
if(TLM_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()

# Release builds keep assertions out but keep frame pointers for profiling.
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g -DNDEBUG -fno-omit-frame-pointer")

# The test run in CI needs line tables (for stack traces) but no variable
# information, which costs about a quarter of the compile time.
option(TLM_LINE_TABLES_ONLY "Compile RelWithDebInfo with line tables only (-g1)" OFF)
if(TLM_LINE_TABLES_ONLY)
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG -fno-omit-frame-pointer")
endif()

# LLVM's linker (Debian's lld) links the test executables, with JUCE and the
# sanitizer runtimes, in about half the CPU time of the default linker.
option(TLM_LINK_WITH_LLD "Link with lld (the CI's test run)" OFF)
if(TLM_LINK_WITH_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(TLM_SANITIZE)
  # Sanitizer builds only run the tests: -O1 with line tables keeps their
  # reports readable and compiles in about half the time of -O2 -g.
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG -fno-omit-frame-pointer")
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG -fno-omit-frame-pointer")
  add_compile_options(-fsanitize=${TLM_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  # The instrumentation leaves GCC's flow analysis seeing uninitialised reads
  # that are not there (the standard library's regex engine at -O1); the
  # builds without sanitizers keep the warning.
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  add_link_options(-fsanitize=${TLM_SANITIZE})
endif()

# Instruction-set flags of the kernel translation units. A file compiled with
# these must contain nothing but its own kernels (internal linkage) so that no
# wider instruction can leak into code shared with the baseline.
set(TLM_FLAGS_AVX      -mavx)
set(TLM_FLAGS_AVXFMA   -mavx -mfma)
set(TLM_FLAGS_AVX2FMA  -mavx2 -mfma)
set(TLM_FLAGS_AVX512F  -mavx512f)

# tlm_isa_sources(<flags-var> <files...>): compile the files with the given
# instruction-set flags only.
function(tlm_isa_sources flags_var)
  string(REPLACE ";" " " flags "${${flags_var}}")
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_FLAGS "${flags}")
endfunction()

# Unity builds (the CI's test run): source files compiled a dozen to a unit,
# so the framework headers they share are read, and the inline functions
# they use compiled, once per unit instead of once per file. That is most of
# a unit's time: two units of six took twice as long as one of twelve.
# File-local names (anonymous namespaces, static functions) must then differ
# between the files of one target.
option(TLM_UNITY_TESTS "Compile the libraries and the test executables as unity builds (the CI's test run)" OFF)

# In a unity unit a source file that lacks an include still compiles when a
# file before it in its unit has it, and then fails every build without
# unity. TLM_CHECK_SOURCES_ALONE (the test command's unity build) also
# compiles each source of the unity targets on its own, syntax only, as part
# of `all` (target `sources_alone`).
option(TLM_CHECK_SOURCES_ALONE "Check that each source of the unity targets compiles on its own (syntax only)" OFF)
if(TLM_CHECK_SOURCES_ALONE)
  add_custom_target(sources_alone ALL)
endif()

# tlm_check_sources_alone(<target>): the syntax-only compile of each source
# file of the target that a unity unit includes, with the target's include
# folders and definitions (its own and those of what it links).
function(tlm_check_sources_alone target)
  get_target_property(unity ${target} UNITY_BUILD)
  if(NOT unity)
    return() # its folder turned the unity build off again
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  # The compiler's own folders stay out, as in the build: named with -I they
  # would come before the standard library's wrappers of the C headers.
  list(JOIN CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES "|" implicit)
  string(REGEX REPLACE "([.+*?^$()])" "\\\\\\1" implicit "${implicit}")
  set(definitions "$<FILTER:$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>,EXCLUDE,^$>")
  set(folders "$<FILTER:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,EXCLUDE,^(${implicit})?$>")
  # The first file of each unity unit is compiled with nothing before it, as
  # on its own, so only the others need the check (units take the target's
  # sources in order, a batch at a time).
  get_target_property(batch ${target} UNITY_BUILD_BATCH_SIZE)
  set(position 0)
  set(checked "")
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    if(NOT path MATCHES "\\.cpp$")
      continue() # a header
    endif()
    # A unity unit leaves out files marked so and files with options of
    # their own; both are compiled on their own anyway.
    set(apart FALSE)
    foreach(property SKIP_UNITY_BUILD_INCLUSION COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value ${path} TARGET_DIRECTORY ${target} ${property})
      if(value)
        set(apart TRUE)
      endif()
    endforeach()
    if(apart)
      continue()
    endif()
    math(EXPR first "${position} % ${batch}")
    math(EXPR position "${position} + 1")
    if(first EQUAL 0 OR NOT EXISTS ${path})
      continue() # first in its unit, or generated
    endif()
    # A file that several targets share (the tests' common helpers) is
    # checked with the first of them.
    get_property(done GLOBAL PROPERTY TLM_SOURCES_CHECKED_ALONE)
    if(path IN_LIST done)
      continue()
    endif()
    set_property(GLOBAL APPEND PROPERTY TLM_SOURCES_CHECKED_ALONE ${path})
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${path})
    set(stamp ${PROJECT_BINARY_DIR}/sources_alone/${target}/${name}.checked)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -msse4.1 -DNDEBUG -w -fsyntax-only
              "$<$<BOOL:${definitions}>:-D$<JOIN:${definitions},;-D>>" "$<$<BOOL:${folders}>:-I$<JOIN:${folders},;-I>>"
              -MD -MF ${stamp}.d -MT ${stamp} ${path}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPFILE ${stamp}.d
      COMMENT "Compiling ${name} on its own"
      COMMAND_EXPAND_LISTS VERBATIM)
    list(APPEND checked ${stamp})
  endforeach()
  add_custom_target(${target}_alone DEPENDS ${checked})
  add_dependencies(${target}_alone ${target}) # the files it generates come first
  add_dependencies(sources_alone ${target}_alone)
endfunction()

# tlm_unity_build(<target>): makes the target a unity build when TLM_UNITY_TESTS
# is on. Call it once the target has all its sources. X11's headers define
# words such as None and KeyPress, and GL's headers declare what JUCE's GL
# module declares again: files that read them compile on their own.
function(tlm_unity_build target)
  if(NOT TLM_UNITY_TESTS)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 12)
  # GCC warns when a type of a file that is not the main file of its unit (a
  # header, it assumes) uses a type of an anonymous namespace: such a header
  # would give each unit that includes it a different type. A unity unit
  # includes each source file exactly once, so its file-local test fixtures
  # are not that mistake; the warning stays on in builds without unity.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    if(NOT EXISTS ${path})
      continue() # generated
    endif()
    file(STRINGS ${path} window_headers REGEX "#include <(X11|GL)/")
    if(window_headers)
      set_source_files_properties(${path} TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  if(TLM_CHECK_SOURCES_ALONE)
    # At the end of the folder, once every source and its unity properties
    # are set, so that the check sees the units the build makes (a deferred
    # call reads its arguments when it runs, hence the target's name is
    # written into it now).
    cmake_language(EVAL CODE "cmake_language(DEFER CALL tlm_check_sources_alone [[${target}]])")
  endif()
endfunction()
