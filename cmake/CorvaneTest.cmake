# corvane_use_platform(TARGET LIBS...): the platform the machines and the shell of TARGET reach
# (the CORVANE_PLATFORM property): the one with a window when TARGET links it, else the
# display-less one.
function(corvane_use_platform target)
  set(platform corvane_platform_headless)
  if(corvane_platform IN_LIST ARGN)
    set(platform corvane_platform)
  endif()
  set_target_properties(${target} PROPERTIES CORVANE_PLATFORM ${platform})
endfunction()

# corvane_add_test(NAME SOURCES src... LIBS lib... [DRIVER_LEAKS] [SCREEN])
# Builds one GoogleTest binary and registers its cases with CTest. DRIVER_LEAKS marks tests that
# load the GL, X11 and audio drivers: those keep allocations until the process ends, which the
# sanitizer build's leak check would report, so the leak check is off for them. SCREEN marks
# tests that show windows on the display or read the screen back: one of them runs at a time, so
# no other test's window lies over the one being looked at.
find_package(GTest QUIET)
include(GoogleTest)

function(corvane_add_test name)
  cmake_parse_arguments(T "DRIVER_LEAKS;SCREEN" "" "SOURCES;LIBS" ${ARGN})
  if(NOT CORVANE_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  corvane_use_platform(${name} ${T_LIBS})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")  # support/ helpers
  target_compile_definitions(${name} PRIVATE
    CORVANE_SHARED_DIR="${CORVANE_SHARED_DIR}"
    CORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    CORVANE_BINARY_DIR="${CMAKE_BINARY_DIR}"
    CORVANE_EXE_SUFFIX="${CMAKE_EXECUTABLE_SUFFIX}")
  if(CMAKE_CROSSCOMPILING)
    # Under an emulator a process start is dear (listing the cases is one more): each binary is
    # one test, run through the emulator, after the test that sets the emulator up.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "CORVANE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp"
                                            FIXTURES_REQUIRED wine_prefix)
    return()
  endif()
  set(leak_check "")
  if(T_DRIVER_LEAKS)
    set(leak_check "ASAN_OPTIONS=set:detect_leaks=0")
  endif()
  set(screen_lock "")
  if(T_SCREEN)
    set(screen_lock RESOURCE_LOCK screen)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ${screen_lock} ENVIRONMENT "CORVANE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp"
               ENVIRONMENT_MODIFICATION "${leak_check}")
endfunction()

# corvane_add_bench(NAME SOURCES src... LIBS lib...)
function(corvane_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    message(STATUS "Google Benchmark not found: ${name} skipped")
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  corvane_use_platform(${name} ${B_LIBS})
endfunction()
