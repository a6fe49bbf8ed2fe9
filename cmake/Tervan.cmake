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

# One test program per folder of tests/, made of every test_*.cpp there.
# Widget tests use the offscreen platform; OpenGL tests pass XVFB to run under xvfb-run.
function(tervan_add_test name)
  cmake_parse_arguments(ARG "XVFB" "" "LIBS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT _src)
    return()
  endif()
  add_executable(test_${name} ${_src})
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE TERVAN_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
                             TERVAN_SHARED_DATA_DIR="${PROJECT_SOURCE_DIR}/../shared/data")
  set(_props ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0")
  if(ARG_XVFB)
    find_program(XVFB_RUN xvfb-run)
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0"
                         TEST_PREFIX "${name}.")
    set_property(TARGET test_${name} PROPERTY CROSSCOMPILING_EMULATOR ${XVFB_RUN} -a)
  else()
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ${_props} TEST_PREFIX "${name}.")
  endif()
endfunction()
