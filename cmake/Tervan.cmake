# Helpers shared by every subsystem folder.
#
# A subsystem library takes every .cpp/.h/.ui/.qrc file of its folder, so adding a
# source file needs no edit here. Its target is tervan_<name>.
function(tervan_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER _src INCLUDE REGEX "\\.(cpp|ui|qrc)$")
  if(_src)
    file(GLOB_RECURSE _all CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
         ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    add_library(tervan_${name} STATIC ${_all})
    target_include_directories(tervan_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(tervan_${name} PUBLIC ${ARG_DEPS})
  else()
    # A folder with headers only so far.
    add_library(tervan_${name} INTERFACE)
    target_include_directories(tervan_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(tervan_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# The time limit of one test, in seconds (the slowest tests take about a minute and a
# half under the sanitizers on a loaded machine).
set(TERVAN_TEST_TIMEOUT 240 CACHE STRING "Time limit of one test in seconds")
# The sources of a test program compile sixteen at a time as one unit: each unit parses the
# project's headers and instantiates GoogleTest's templates once instead of once a file
# (the tests' objects then build in half the time). Each test file keeps its cases and
# helpers in a namespace of its own (<file>_cases), so files of one unit never clash.
set(TERVAN_UNITY_TESTS 16 CACHE STRING "Test sources compiled together as one (0: each alone)")
option(TERVAN_TEST_EACH "Register every test case with CTest on its own instead of in shards" OFF)

# One test program per folder of tests/, made of every .cpp there and the shared test
# main (tests/support/testmain.cpp: offscreen Qt platform, leak check). NOLEAKS turns
# the leak check off for a whole folder; XVFB runs the folder under xvfb-run for
# tests that need OpenGL or a real X display.
function(tervan_add_test name)
  cmake_parse_arguments(ARG "XVFB;NOLEAKS" "SHARDS" "LIBS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT _src)
    return()
  endif()
  # The folders the tests read go into one generated source (support/testpaths.h), not
  # onto every source's command line: a clone elsewhere then compiles the same objects.
  set(_paths ${CMAKE_CURRENT_BINARY_DIR}/testpaths_${name}.cpp)
  file(GENERATE OUTPUT ${_paths} CONTENT "#include \"support/testpaths.h\"
namespace testpaths {
const std::string& SourceDir() { static const std::string s = \"${CMAKE_CURRENT_SOURCE_DIR}\"; return s; }
const std::string& ProjectDir() { static const std::string s = \"${PROJECT_SOURCE_DIR}\"; return s; }
const std::string& SharedDataDir() { static const std::string s = \"${PROJECT_SOURCE_DIR}/../shared/data\"; return s; }
const std::string& FormmtrProgram() { static const std::string s = \"$<TARGET_FILE:formmtr>\"; return s; }
const std::string& SecondCopyProgram() { static const std::string s = \"$<TARGET_FILE:tervan_secondcopy>\"; return s; }
}
")
  add_executable(test_${name} ${_src} ${_paths} ${PROJECT_SOURCE_DIR}/tests/support/testmain.cpp)
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_dependencies(test_${name} tervan_secondcopy)
  if(TERVAN_UNITY_TESTS)
    set_target_properties(test_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TERVAN_UNITY_TESTS})
  endif()
  if(ARG_NOLEAKS)
    target_compile_definitions(test_${name} PRIVATE TERVAN_NO_LEAK_CHECK)
  endif()
  if(ARG_XVFB)
    find_program(XVFB_RUN xvfb-run REQUIRED)
    set_property(TARGET test_${name} PROPERTY CROSSCOMPILING_EMULATOR ${XVFB_RUN} -a)
  endif()
  # A test program runs in a few shards (GoogleTest's own sharding: test i of the program
  # goes to shard i mod N), each a CTest test with its own time limit, well under the whole
  # run's: a test that waits for something that never comes (a modal dialog nobody
  # closes) fails its shard instead of holding the run up. One process per shard instead
  # of per test spares the start-up of the sanitizers, Qt and the fixtures, which cost
  # more than most tests themselves. TERVAN_TEST_EACH registers every test on its own
  # (slower; for listing the time of each).
  set(_props TIMEOUT ${TERVAN_TEST_TIMEOUT})
  if(ARG_XVFB)
    # The Xvfb programs run one at a time (the lock is held for the whole shard): xvfb-run -a
    # picks its display number by looking for free lock files, which two starting at once
    # can both take.
    list(APPEND _props RESOURCE_LOCK xvfb)
  endif()
  if(TERVAN_TEST_EACH)
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_PREFIX "${name}."
                         PROPERTIES ${_props})
    return()
  endif()
  if(ARG_SHARDS)
    set(_shards ${ARG_SHARDS})
  else()
    list(FILTER _src INCLUDE REGEX "\\.cpp$")
    list(LENGTH _src _files)
    math(EXPR _shards "(${_files} + 3) / 4")
  endif()
  math(EXPR _last "${_shards} - 1")
  foreach(i RANGE ${_last})
    math(EXPR _k "${i} + 1")
    add_test(NAME ${name}.${_k}of${_shards} COMMAND test_${name})
    set_tests_properties(${name}.${_k}of${_shards} PROPERTIES ${_props}
                         ENVIRONMENT "GTEST_TOTAL_SHARDS=${_shards};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()

# One libFuzzer target of fuzz/: fuzz/<name>.cpp, the extra SOURCES (writers of initial
# inputs kept with the tests, readers that live in a widget library) and LIBS. Only in
# the fuzz build (TERVAN_BUILD_FUZZ, clang). The names go to fuzzers.txt in the build
# folder, which scripts/fuzz.sh runs one by one.
function(tervan_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp ${ARG_SOURCES}
                 ${PROJECT_SOURCE_DIR}/fuzz/lsansuppressions.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests
                             ${PROJECT_SOURCE_DIR}/fuzz)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY TERVAN_FUZZERS ${name})
endfunction()

# Precompiled headers (cmake/tervan_pch.h) for every library and test program under
# `dir`, called once the whole tree is defined. The fuzz targets and benchmarks are left
# as they are: few sources each.
option(TERVAN_PCH "Precompile the common headers of every library and test program" ON)
function(tervan_precompile_headers dir)
  if(NOT TERVAN_PCH)
    return()
  endif()
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS _targets)
    get_target_property(_type ${t} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY" OR NOT (t MATCHES "^tervan_" OR t MATCHES "^test_"))
      continue()
    endif()
    # A precompiled header costs about as much as one more source: targets of a few
    # sources compile faster without one.
    get_target_property(_sources ${t} SOURCES)
    list(FILTER _sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH _sources _count)
    if(_count LESS 5)
      continue()
    endif()
    if(t MATCHES "^test_")
      target_compile_definitions(${t} PRIVATE TERVAN_PCH_GTEST)
    endif()
    target_precompile_headers(${t} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/tervan_pch.h)
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS _subdirs)
    tervan_precompile_headers(${d})
  endforeach()
endfunction()
