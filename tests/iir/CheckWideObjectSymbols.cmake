# Fails when an object compiled for a wider instruction set defines a weak or
# unique symbol: an inline function or template instance that the linker
# could keep in its wide copy for baseline callers.
#   cmake -DNM=<nm> -DOBJECTS=<a|b|c> -P CheckWideObjectSymbols.cmake
string(REPLACE "|" ";" objects "${OBJECTS}")
foreach(object IN LISTS objects)
  execute_process(COMMAND ${NM} ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${object}")
  endif()
  # DW.ref.* are pointers to the exception personality routine: data only.
  string(REGEX REPLACE "[^\n]* DW\\.ref\\.[^\n]*" "" symbols "${symbols}")
  string(REGEX MATCH "[^\n]* [WVu] [^\n]*" shared "${symbols}")
  if(shared)
    get_filename_component(name ${object} NAME)
    message(FATAL_ERROR "${name} defines a symbol the linker may share: ${shared}")
  endif()
endforeach()
