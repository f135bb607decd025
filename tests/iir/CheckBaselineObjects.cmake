# Fails when an object of the iir library compiled for the baseline (SSE4.1)
# contains a VEX- or EVEX-encoded instruction, which would fault on an older
# processor, or when an object compiled for a wider instruction set defines a
# weak or unique symbol (an inline function or template instance that the
# linker could keep in its wide copy for baseline callers). The wide objects
# must contain wide instructions, which shows that the check sees them.
#   cmake -DOBJDUMP=<objdump> -DNM=<nm> -DOBJECTS=<a|b|c> -P CheckBaselineObjects.cmake
string(REPLACE "|" ";" objects "${OBJECTS}")
set(wide_seen FALSE)
foreach(object IN LISTS objects)
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${object}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${object}")
  endif()
  # VEX and EVEX mnemonics all begin with "v"; ymm, zmm and mask registers
  # exist only with them.
  string(REGEX MATCH "\t(v[a-z0-9]+)[^\n]*|%[yz]mm[0-9]+|%k[0-7]" wide "${listing}")
  get_filename_component(name ${object} NAME)
  if(name MATCHES "^IIRAvx")
    if(wide)
      set(wide_seen TRUE)
    endif()
    execute_process(COMMAND ${NM} ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
    string(REGEX MATCH "[^\n]* [WVu] [^\n]*" shared "${symbols}")
    if(NOT rc EQUAL 0 OR shared)
      message(FATAL_ERROR "${name} (wide) defines a symbol the linker may share: ${shared}")
    endif()
  elseif(wide)
    message(FATAL_ERROR "${name} (baseline) contains a wide instruction: ${wide}")
  endif()
endforeach()
if(NOT wide_seen)
  message(FATAL_ERROR "no wide instruction found in the AVX variant objects: the check sees nothing")
endif()
