# The game for the browser (emcmake; see scripts/build-web). Only the game: no tools' panels, no
# tests, no benchmarks. DOTPATH_WEB_LIBS is the prefix of the libraries built for WebAssembly,
# DOTPATH_WEB_OUT the folder that gets the page, the code, the data package and the worker.
# DOTPATH_WASM_TESTS builds the engine-free libraries' unit tests instead (scripts/test-wasm).
if(DOTPATH_WASM_TESTS)
  include(tests/web/unit/unit.cmake)
  return()
endif()
if(NOT DOTPATH_WEB_LIBS OR NOT EXISTS "${DOTPATH_WEB_LIBS}/.done")
  message(FATAL_ERROR "DOTPATH_WEB_LIBS must name the libraries' prefix made by scripts/build-web")
endif()
set(libs ${DOTPATH_WEB_LIBS})
include_directories(${CMAKE_SOURCE_DIR})
include(cmake/layer.cmake)
set(web ${CMAKE_SOURCE_DIR}/web)
# Optimisation of the link and of the code (scripts/build-web passes them). The link is for
# size; code at -Os or -Oz would be a little smaller again, but it makes the start-up (the music
# rendered, the pictures drawn) a good deal slower. Note that after -Os or -Oz this compiler
# keeps -fno-inline-functions whatever -O follows.
set(DOTPATH_WEB_OPT -Oz CACHE STRING "Optimisation of the browser build's link")
set(DOTPATH_WEB_CODE_OPT -O2 CACHE STRING "Optimisation of the browser build's code")
set(CMAKE_CXX_FLAGS_RELEASE "${DOTPATH_WEB_CODE_OPT} -DNDEBUG")
# The same download wherever it is built: no folder of this machine in the code.
add_compile_options(-ffile-prefix-map=${CMAKE_BINARY_DIR}/= -ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)
set(CMAKE_C_FLAGS_RELEASE "${DOTPATH_WEB_CODE_OPT} -DNDEBUG")
if(NOT DOTPATH_WEB_OUT)
  set(DOTPATH_WEB_OUT ${CMAKE_BINARY_DIR}/out)
endif()

# Header-only libraries come from the host's Debian packages, through a folder that holds only
# them (the host's /usr/include must not be seen by this compiler).
set(host_include ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${host_include})
foreach(dir nlohmann CLI stb)
  if(NOT EXISTS ${host_include}/${dir} AND EXISTS /usr/include/${dir})
    file(CREATE_LINK /usr/include/${dir} ${host_include}/${dir} SYMBOLIC)
  endif()
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${host_include})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${host_include})
add_library(PkgConfig::NETTLE STATIC IMPORTED)
set_target_properties(PkgConfig::NETTLE PROPERTIES IMPORTED_LOCATION ${libs}/lib/libnettle.a)
target_include_directories(PkgConfig::NETTLE SYSTEM INTERFACE ${libs}/include)
add_library(SDL2::SDL2 STATIC IMPORTED)
set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_LOCATION ${libs}/lib/libSDL2.a)
target_include_directories(SDL2::SDL2 SYSTEM INTERFACE ${libs}/include/SDL2 ${libs}/include)
add_library(freetype_web STATIC IMPORTED)
set_target_properties(freetype_web PROPERTIES IMPORTED_LOCATION ${libs}/lib/libfreetype.a)
add_library(SDL2_ttf::SDL2_ttf STATIC IMPORTED)
set_target_properties(SDL2_ttf::SDL2_ttf PROPERTIES IMPORTED_LOCATION ${libs}/lib/libSDL2_ttf.a)
target_link_libraries(SDL2_ttf::SDL2_ttf INTERFACE freetype_web SDL2::SDL2)
add_library(SDL2_mixer::SDL2_mixer STATIC IMPORTED)
set_target_properties(SDL2_mixer::SDL2_mixer PROPERTIES IMPORTED_LOCATION ${libs}/lib/libSDL2_mixer.a)
target_link_libraries(SDL2_mixer::SDL2_mixer INTERFACE SDL2::SDL2)

# The frame tasks' coroutines: this libc++ ships only the experimental header.
include_directories(BEFORE SYSTEM ${web}/include)
add_compile_options(-Wno-deprecated-experimental-coroutine)
# The level reader and the settings stores report failures by exceptions: WebAssembly's own,
# smaller and faster than the ones made of calls through JavaScript.
set(DOTPATH_WEB_EXCEPTIONS -fwasm-exceptions CACHE STRING "How the browser build throws")
add_compile_options(${DOTPATH_WEB_EXCEPTIONS})
add_link_options(${DOTPATH_WEB_EXCEPTIONS})
# Browsers with those exceptions all have these too: memset and memcpy as single instructions
# (this libc's own, at -Oz, go a byte at a time: clearing a picture's pixels was a tenth of the
# start-up) and float-to-integer conversions without a range check around each.
set(DOTPATH_WEB_FEATURES -mbulk-memory -mnontrapping-fptoint CACHE STRING "WebAssembly features the browser build uses")
add_compile_options(${DOTPATH_WEB_FEATURES})
add_link_options(${DOTPATH_WEB_FEATURES})

add_subdirectory(platform/core)
# This compiler keeps thread-local variables once bulk memory is on, and then wants atomics
# (shared memory) for them: the files that have them go without.
set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/core/task.cpp ${CMAKE_SOURCE_DIR}/platform/core/object.cpp
  TARGET_DIRECTORY dotpath_core PROPERTIES COMPILE_OPTIONS -mno-bulk-memory)
add_subdirectory(model)
add_subdirectory(platform)
add_subdirectory(platform/draw)
add_subdirectory(platform/headless)
add_subdirectory(platform/sdl)
add_subdirectory(app)
add_subdirectory(play)
add_subdirectory(puzzle)
# Fully inlined, the solver's many instantiations would be a third of the download; with no
# inlining at all it makes boards much slower (and its copies of the shared library templates,
# which the link may pick for everyone, slow the rest down too). Small functions only:
target_compile_options(dotpath_solver PRIVATE -O3 "SHELL:-mllvm -inline-threshold=75")
add_subdirectory(tools/batch)
# The tools' scenes are registered by the scene list but never opened here; their panels need
# Dear ImGui, which the browser build does not have.
file(GLOB tool_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*.cpp)
list(FILTER tool_srcs EXCLUDE REGEX "_panel\\.cpp$")
add_library(dotpath_tools STATIC ${tool_srcs})
target_link_libraries(dotpath_tools PUBLIC dotpath_batch dotpath_platform dotpath_model dotpath_solver dotpath_play)
add_subdirectory(scenes)

# The data folder as shipped, with the fonts cut down to the glyphs the game can show.
set(stage ${CMAKE_BINARY_DIR}/data)
file(GLOB_RECURSE data_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.json ${CMAKE_SOURCE_DIR}/data/*.settings
  ${CMAKE_SOURCE_DIR}/app/*.cpp ${CMAKE_SOURCE_DIR}/play/*.cpp ${CMAKE_SOURCE_DIR}/scenes/*.cpp)
add_custom_command(OUTPUT ${stage}/.staged
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/data ${stage}
  COMMAND ${CMAKE_COMMAND} -E remove ${stage}/CMakeLists.txt
  COMMAND ${web}/subset-fonts ${CMAKE_SOURCE_DIR} ${stage}
  COMMAND ${CMAKE_COMMAND} -E touch ${stage}/.staged
  DEPENDS ${data_files} ${web}/subset-fonts
  COMMENT "Laying out the data folder for the browser")

add_executable(dotpath ${CMAKE_SOURCE_DIR}/cmd/dotpath.cpp)
add_dependencies(dotpath dotpath_version)
target_link_libraries(dotpath PRIVATE dotpath_scenes dotpath_sdl dotpath_headless CLI11::CLI11 idbfs.js)
set_target_properties(dotpath PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${DOTPATH_WEB_OUT})
target_link_options(dotpath PRIVATE
  ${DOTPATH_WEB_OPT} -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sTOTAL_STACK=1048576
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=2 -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0
  -sMINIFY_HTML=0 -sEXPORTED_FUNCTIONS=_main,_dotpath_web_back,_dotpath_web_flush,_dotpath_web_frame_times
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
  # SDL's audio calls this helper, which emscripten leaves out unless asked (a file: the '$'
  # of its name does not survive the makefiles' quoting).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web}/library-funcs.json
  --pre-js ${web}/pre.js
  --preload-file ${stage}@/data --exclude-file "${stage}/.staged")
add_custom_command(TARGET dotpath POST_BUILD COMMAND ${web}/name-package ${DOTPATH_WEB_OUT} VERBATIM)
set_property(TARGET dotpath APPEND PROPERTY LINK_DEPENDS ${web}/pre.js ${stage}/.staged)
add_custom_target(dotpath_web_data DEPENDS ${stage}/.staged)
add_dependencies(dotpath dotpath_web_data)

# The page, the manifest with its icons and the offline worker; the worker's cache name holds
# a hash of everything it serves, so a new build replaces the old copy.
add_custom_target(dotpath_web ALL
  COMMAND ${web}/assemble ${web} ${DOTPATH_WEB_OUT}
  DEPENDS dotpath ${web}/assemble ${web}/index.html ${web}/sw.js ${web}/make-icons ${web}/manifest.webmanifest
    ${web}/screenshot-portrait.png ${web}/screenshot-landscape.png
  COMMENT "Assembling the page in ${DOTPATH_WEB_OUT}")

# The browser test's input probe: the desktop input test's scene on this platform, driven frame
# by frame by the test page. Not part of the site.
add_executable(input_probe ${CMAKE_SOURCE_DIR}/tests/web/input_probe.cpp)
target_link_libraries(input_probe PRIVATE dotpath_sdl)
set_target_properties(input_probe PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/probe)
target_link_options(input_probe PRIVATE -O2 -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=0
  -sEXPORTED_FUNCTIONS=_main,_probe_frame,_probe_lines,_probe_numbers -sEXPORTED_RUNTIME_METHODS=ccall
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web}/library-funcs.json)
add_custom_command(TARGET input_probe POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/tests/web/input_probe.html ${CMAKE_BINARY_DIR}/probe/index.html)
add_dependencies(dotpath_web input_probe)
