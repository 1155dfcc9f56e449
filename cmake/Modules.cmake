# Helpers that keep the per-folder libraries, tests and benchmarks declared in one place.

function(stx_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
endfunction()

# The repository's root: the top project's folder, or what a sub-build (tests/fuzz) sets.
if(NOT STX_ROOT)
  set(STX_ROOT ${CMAKE_SOURCE_DIR})
endif()

# stx_module(NAME [DIRS dir...] [SOURCES file...] [EXCLUDE dir...] DEPS dep...)
# Every .cpp under the folders (and each file named) builds into one static library; an empty
# module is an interface target.
function(stx_module name)
  cmake_parse_arguments(M "" "" "DIRS;SOURCES;EXCLUDE;DEPS" ${ARGN})
  set(sources "")
  foreach(dir ${M_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${STX_ROOT}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(file ${M_SOURCES})
    list(APPEND sources ${STX_ROOT}/${file})
  endforeach()
  foreach(dir ${M_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${STX_ROOT}/${dir}/")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${STX_ROOT})
    target_link_libraries(${name} PUBLIC ${M_DEPS})
    stx_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${STX_ROOT})
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

# stx_tests(folder module): tests/<folder>/*.cpp build into test_<folder>, one ctest entry per test.
function(stx_tests folder module)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${folder} ${sources})
  target_link_libraries(test_${folder} PRIVATE ${module} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(test_${folder} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # The build folder is also compiled in, for a test binary run by hand outside CTest.
  target_compile_definitions(test_${folder} PRIVATE STX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    STX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  stx_warnings(test_${folder})
  gtest_discover_tests(test_${folder}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    DISCOVERY_MODE PRE_TEST
    TEST_LIST test_${folder}_TESTS)
  # Not through PROPERTIES: that is a flat list, so a list-valued ENVIRONMENT kept only its first
  # variable (and lost the timeout after it). A script run after discovery sets them whole.
  set(environment "SDL_AUDIODRIVER=dummy" "STX_BUILD_DIR=${CMAKE_BINARY_DIR}")
  set(script ${CMAKE_CURRENT_BINARY_DIR}/test_${folder}_environment.cmake)
  file(GENERATE OUTPUT ${script} CONTENT "if(test_${folder}_TESTS)
  set_tests_properties(\${test_${folder}_TESTS} PROPERTIES
    ENVIRONMENT [==[${environment}]==] TIMEOUT 600)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# Every bench/<name>.cpp is a Google Benchmark executable bench_<name> linking the whole game.
function(stx_benches)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
  foreach(src ${sources})
    get_filename_component(stem ${src} NAME_WE)
    add_executable(bench_${stem} ${src})
    target_link_libraries(bench_${stem} PRIVATE stx_game benchmark::benchmark)
    target_compile_definitions(bench_${stem} PRIVATE STX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    stx_warnings(bench_${stem})
  endforeach()
endfunction()
