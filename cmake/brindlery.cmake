# Shared build rules: warnings, sanitizers, and the helpers that turn a folder into a library,
# a test binary, a benchmark or a fuzz target.

add_library(brindlery_options INTERFACE)
target_compile_options(brindlery_options INTERFACE -Wall -Wextra)
target_include_directories(brindlery_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
if(BRINDLERY_SANITIZE)
  target_compile_options(brindlery_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(brindlery_options INTERFACE -fsanitize=address,undefined)
endif()
if(BRINDLERY_FUZZ)
  target_compile_options(brindlery_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -g)
  target_link_options(brindlery_options INTERFACE -fsanitize=address,undefined)
endif()

# brindlery_library(<name> [DEPS targets...])
# Builds every .cpp of the current folder into the static library brindlery_<name>.
# A folder with headers only becomes an interface library.
function(brindlery_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(brindlery_${name} STATIC ${sources})
    target_link_libraries(brindlery_${name} PUBLIC brindlery_options ${ARG_DEPS})
  else()
    add_library(brindlery_${name} INTERFACE)
    target_link_libraries(brindlery_${name} INTERFACE brindlery_options ${ARG_DEPS})
  endif()
endfunction()

# brindlery_test(<name> [DEPS targets...])
# Builds every .cpp of the current folder into the test binary test_<name> and registers its tests.
function(brindlery_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(STATUS "test_${name}: no test sources yet")
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE brindlery_options brindlery_test_support ${ARG_DEPS}
    GTest::gmock GTest::gtest_main)
  gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "BRINDLERY_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# brindlery_bench(<name> [DEPS targets...]): bench_<name> from one source file bench/<name>.cpp.
function(brindlery_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(bench_${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_link_libraries(bench_${name} PRIVATE brindlery_options ${ARG_DEPS} benchmark::benchmark_main)
endfunction()

# brindlery_fuzz(<name> [DEPS targets...]): fuzz_<name> from fuzz/<name>.cpp.
function(brindlery_fuzz name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(fuzz_${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_link_libraries(fuzz_${name} PRIVATE brindlery_options ${ARG_DEPS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzzers fuzz_${name})
endfunction()

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt.
function(brindlery_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
