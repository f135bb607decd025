# Installs the built bundle twice and compares what landed with the build:
#   cmake -DBUILD=<build folder> -DBUNDLE=<build>/<Product>.vst -DWORK=<folder> -P InstallRoutes.cmake
# 1. `cmake --build BUILD --target install-plugin` with HOME at WORK/home must
#    fill WORK/home/.vst/<Product>.vst, whatever HOME was when configuring.
# 2. `cmake --install BUILD --prefix WORK/prefix` must fill
#    WORK/prefix/lib/vst/<Product>.vst.
get_filename_component(name "${BUNDLE}" NAME)
file(GLOB_RECURSE built RELATIVE "${BUNDLE}" "${BUNDLE}/*")
if(NOT built MATCHES "Contents/x86_64-linux/[^;]*\\.so" OR NOT built MATCHES "Contents/Resources/")
  message(FATAL_ERROR "the built bundle lacks its .so or its Resources: ${built}")
endif()

# Every file of the built bundle is in `installed` with the same bytes.
function(check_copy installed)
  foreach(file IN LISTS built)
    if(NOT EXISTS "${installed}/${file}")
      message(FATAL_ERROR "${installed}/${file} is missing")
    endif()
    file(SHA256 "${BUNDLE}/${file}" want)
    file(SHA256 "${installed}/${file}" got)
    if(NOT want STREQUAL got)
      message(FATAL_ERROR "${installed}/${file} differs from the built file")
    endif()
  endforeach()
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home")
execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK}/home
                        ${CMAKE_COMMAND} --build ${BUILD} --target install-plugin
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "install-plugin failed:\n${output}")
endif()
check_copy("${WORK}/home/.vst/${name}")

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()
check_copy("${WORK}/prefix/lib/vst/${name}")
file(REMOVE_RECURSE "${WORK}")
message(STATUS "the bundle landed in HOME/.vst and in PREFIX/lib/vst")
