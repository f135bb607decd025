# Builds the symbol fonts from their glyph sources into a scratch folder and
# compares them with the committed files, so a glyph change that was not
# rebuilt (or a hand-edited font file) fails.
#
#   cmake -DSCRIPT=<build_symbol_fonts.py> -DFONTS=<resources/fonts> -DWORK=<scratch> -P FontFilesMatchSources.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${SCRIPT} ${WORK} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} failed (${status})")
endif()
foreach(font TlmSymbols-Regular.ttf QuarvelSymbols-Regular.otf)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${font} ${FONTS}/${font} RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${font} is not what the glyph sources make: run ${SCRIPT} and commit its output")
  endif()
endforeach()
