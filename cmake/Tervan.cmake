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

# One test program per folder of tests/, made of every .cpp there and the shared test
# main (tests/support/testmain.cpp: offscreen Qt platform, leak check). NOLEAKS turns
# the leak check off for a whole folder; XVFB runs the folder under xvfb-run for
# tests that need OpenGL or a real X display.
function(tervan_add_test name)
  cmake_parse_arguments(ARG "XVFB;NOLEAKS" "" "LIBS" ${ARGN})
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
}
")
  add_executable(test_${name} ${_src} ${_paths} ${PROJECT_SOURCE_DIR}/tests/support/testmain.cpp)
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(ARG_NOLEAKS)
    target_compile_definitions(test_${name} PRIVATE TERVAN_NO_LEAK_CHECK)
  endif()
  if(ARG_XVFB)
    find_program(XVFB_RUN xvfb-run REQUIRED)
    set_property(TARGET test_${name} PROPERTY CROSSCOMPILING_EMULATOR ${XVFB_RUN} -a)
  endif()
  # Every test has its own time limit, well under the whole run's: a test that waits
  # for something that never comes (a modal dialog nobody closes) fails on its own
  # instead of holding the run up.
  gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_PREFIX "${name}."
                       PROPERTIES TIMEOUT ${TERVAN_TEST_TIMEOUT})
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
