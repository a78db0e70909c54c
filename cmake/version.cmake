# Writes the version header at build time, so that the git description follows every commit.
# Run as: cmake -DSOURCE_DIR=... -DOUTPUT=... -DDOTPATH_VERSION=... -P version.cmake
set(DOTPATH_GIT_DESCRIPTION "")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" describe --always --dirty --tags
    WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE DOTPATH_GIT_DESCRIPTION
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    set(DOTPATH_GIT_DESCRIPTION "")
  endif()
endif()
if(DOTPATH_GIT_DESCRIPTION)
  set(DOTPATH_VERSION_TEXT "${DOTPATH_VERSION} (git ${DOTPATH_GIT_DESCRIPTION})")
else()
  set(DOTPATH_VERSION_TEXT "${DOTPATH_VERSION}")
endif()
# configure_file leaves the header alone when nothing changed: no rebuild on every build.
configure_file("${CMAKE_CURRENT_LIST_DIR}/version.h.in" "${OUTPUT}" @ONLY)
