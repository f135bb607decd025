# Copies a built plug-in bundle into the VST folder of whoever runs it:
#   cmake -DBUNDLE=<dir>/<Product>.vst -P InstallToHome.cmake
# The home folder is read here, when the copy runs, so one build serves every
# user who installs from it.
if(NOT BUNDLE OR NOT IS_DIRECTORY "${BUNDLE}")
  message(FATAL_ERROR "no plug-in bundle at '${BUNDLE}': build the plug-in first")
endif()
if("$ENV{HOME}" STREQUAL "")
  message(FATAL_ERROR "HOME is not set: no folder to install the plug-in into")
endif()
set(folder "$ENV{HOME}/.vst")
file(MAKE_DIRECTORY "${folder}")
file(COPY "${BUNDLE}" DESTINATION "${folder}" USE_SOURCE_PERMISSIONS)
get_filename_component(name "${BUNDLE}" NAME)
message(STATUS "Installed ${name} into ${folder}")
