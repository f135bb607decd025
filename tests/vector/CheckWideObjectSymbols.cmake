cmake_policy(SET CMP0057 NEW)
# Fails when a kernel object compiled for a wider instruction set could lend
# code to baseline callers: when it defines a weak or unique symbol (an inline
# function, template instance, vtable or destructor the linker may keep from
# this copy), or when any code symbol it defines is also defined by a baseline
# object of the library.
#   cmake -DNM=<nm> -DOBJECTS=<a|b|c> -DWIDE=<name.o|name.o> -P CheckWideObjectSymbols.cmake
string(REPLACE "|" ";" objects "${OBJECTS}")
string(REPLACE "|" ";" wide_names "${WIDE}")

function(defined_symbols object out_var)
  execute_process(COMMAND ${NM} --defined-only ${object} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${object}")
  endif()
  # DW.ref.* are pointers to the exception personality routine: data only.
  string(REGEX REPLACE "[^\n]* DW\\.ref\\.[^\n]*" "" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

set(baseline_code "")
set(wide_objects "")
foreach(object IN LISTS objects)
  get_filename_component(name ${object} NAME)
  if(name IN_LIST wide_names)
    list(APPEND wide_objects ${object})
    continue()
  endif()
  defined_symbols(${object} text)
  # Global code symbols only: local ones (t) are never shared by the linker.
  string(REGEX MATCHALL "[^\n]* [TWiu] [^\n]*" lines "${text}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[0-9a-f]* [A-Za-z] " "" symbol "${line}")
    list(APPEND baseline_code ${symbol})
  endforeach()
endforeach()

list(LENGTH wide_objects found)
list(LENGTH wide_names expected)
if(NOT found EQUAL expected)
  message(FATAL_ERROR "expected ${expected} wide objects (${WIDE}), found ${found}")
endif()

foreach(object IN LISTS wide_objects)
  get_filename_component(name ${object} NAME)
  defined_symbols(${object} text)
  string(REGEX MATCH "[^\n]* [WVu] [^\n]*" shared "${text}")
  if(shared)
    message(FATAL_ERROR "${name} defines a symbol the linker may share: ${shared}")
  endif()
  string(REGEX MATCHALL "[^\n]* [Ti] [^\n]*" lines "${text}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[0-9a-f]* [A-Za-z] " "" symbol "${line}")
    if(symbol IN_LIST baseline_code)
      message(FATAL_ERROR "${name} and a baseline object both define ${symbol}")
    endif()
  endforeach()
endforeach()
message(STATUS "wide objects share no code symbol with baseline objects")
