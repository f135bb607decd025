# Writes a C++ source that holds files as constant byte arrays.
#
#   cmake -DOUTPUT=<file.cpp> -DHEADER=<include> -DNAMES=<a;b> -DFILES=<fa;fb>
#         [-DNAMESPACE=<namespace>] -P EmbedFiles.cmake
#
# Each NAMES[i] becomes an `EmbeddedFont` constant (bytes and size) over the
# bytes of FILES[i], in NAMESPACE (EmbeddedFonts unless given);
# the arrays live in read-only data and are used in place, never copied.
if(NOT NAMESPACE)
  set(NAMESPACE EmbeddedFonts)
endif()
list(LENGTH NAMES count)
math(EXPR last "${count} - 1")
set(text "// Generated from the embedded files by EmbedFiles.cmake; do not edit.\n#include \"${HEADER}\"\n\nnamespace {\n")
set(constants "")
foreach(i RANGE ${last})
  list(GET NAMES ${i} name)
  list(GET FILES ${i} file)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  # Sixteen bytes a line keeps the generated file readable in a debugger.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
  string(APPEND text "alignas(4) const unsigned char ${name}Bytes[${size}] = {\n    ${bytes}\n};\n")
  string(APPEND constants "const EmbeddedFont ${name}{${name}Bytes, sizeof ${name}Bytes};\n")
endforeach()
string(APPEND text "} // namespace\n\nnamespace ${NAMESPACE}\n{\n${constants}} // namespace ${NAMESPACE}\n")
file(WRITE ${OUTPUT}.tmp "${text}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
