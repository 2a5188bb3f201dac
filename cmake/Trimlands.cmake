# Shared build settings and helpers for every subsystem.

add_library(trimlands_options INTERFACE)
target_compile_definitions(trimlands_options INTERFACE
  GLM_FORCE_LEFT_HANDED GLM_FORCE_DEPTH_ZERO_TO_ONE GLM_ENABLE_EXPERIMENTAL GLM_FORCE_SILENT_WARNINGS
  TRIMLANDS_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_compile_options(trimlands_options INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
# Our shared libraries are never interposed: calls inside a library bind directly (no PLT hop and
# inlining across the library's own functions), which matters on hot paths such as transform writes.
target_include_directories(trimlands_options INTERFACE ${CMAKE_SOURCE_DIR})
if(EMSCRIPTEN)
  # The browser build: <coroutine> over libc++'s experimental header; wasm tail calls for the
  # routines' symmetric transfer.
  target_include_directories(trimlands_options SYSTEM INTERFACE ${CMAKE_SOURCE_DIR}/app/web/compat)
  target_compile_options(trimlands_options INTERFACE -fexceptions -mtail-call -Wno-deprecated-experimental-coroutine)
  target_link_options(trimlands_options INTERFACE -fexceptions -mtail-call)
else()
  target_compile_options(trimlands_options INTERFACE -fno-semantic-interposition)
  target_link_options(trimlands_options INTERFACE -Wl,--no-as-needed)
endif()

# trimlands_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A subsystem library. Shared, so that the type registrations in its sources always run.
function(trimlands_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(EMSCRIPTEN)
    # No shared libraries in the browser: the program links these whole (app/web).
    add_library(${name} STATIC ${ARG_SOURCES})
  else()
    add_library(${name} SHARED ${ARG_SOURCES})
    target_link_options(${name} PRIVATE -Wl,-Bsymbolic-functions)
  endif()
  target_link_libraries(${name} PUBLIC trimlands_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  set_property(GLOBAL APPEND PROPERTY TRIMLANDS_LIBRARIES ${name})
endfunction()

# trimlands_test(<name> SOURCES ... DEPS ...)
# A GoogleTest executable registered with CTest.
function(trimlands_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE trimlands_options ${ARG_DEPS} GTest::gtest GTest::gmock test_support GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "TRIMLANDS_ASSETS=${CMAKE_SOURCE_DIR}/assets")
endfunction()

# trimlands_bench(<name> SOURCES ... DEPS ...)
function(trimlands_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE trimlands_options ${ARG_DEPS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
