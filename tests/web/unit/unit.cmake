# The engine-free libraries and their unit tests built for WebAssembly and run under node
# (scripts/test-wasm): the browser build is 32-bit, so a size that wraps or a 64-bit
# assumption fails here, not on a phone. Only tests that need no engine, no window and no
# second program.
include_directories(${CMAKE_SOURCE_DIR})
include(cmake/layer.cmake)
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Header-only libraries from the host's Debian packages, through a folder that holds only them.
set(host_include ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${host_include})
foreach(dir nlohmann)
  if(NOT EXISTS ${host_include}/${dir} AND EXISTS /usr/include/${dir})
    file(CREATE_LINK /usr/include/${dir} ${host_include}/${dir} SYMBOLIC)
  endif()
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${host_include})

set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

add_subdirectory(model)
add_subdirectory(puzzle)
add_subdirectory(tools/batch)

# wasm_test(NAME LIB SOURCES...)
function(wasm_test name lib)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE ${lib} gtest_main gmock)
  target_compile_definitions(${name} PRIVATE DOTPATH_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    DOTPATH_SHARED_DIR="${CMAKE_SOURCE_DIR}/../shared")
  # The real file system (the tests read the shipped levels and write temporary files); memory
  # grows up to the browser build's own limit.
  target_link_options(${name} PRIVATE -O2 -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1
    -sMAXIMUM_MEMORY=2147483648 -sEXIT_RUNTIME=1)
  set_target_properties(${name} PROPERTIES SUFFIX ".js")
endfunction()

set(t ${CMAKE_SOURCE_DIR}/tests)
file(GLOB model_tests ${t}/model/*.cpp)
wasm_test(wasm_test_model dotpath_model ${model_tests})
wasm_test(wasm_test_solver dotpath_solver ${t}/solver/solver_test.cpp ${t}/solver/batch_test.cpp
  ${t}/solver/grader_test.cpp)
wasm_test(wasm_test_puzzle dotpath_batch ${t}/tools/construct_test.cpp ${t}/tools/grid_test.cpp
  ${t}/tools/construct_run_test.cpp)
