# Cross builds (the `windows` preset): the build-time tools run on the build machine, so they come
# from a native build (CORVANE_HOST_TOOLS, its bin folder) as imported executables under the
# names the areas use; the test programs run through Wine.

set(CORVANE_HOST_TOOLS "${CMAKE_SOURCE_DIR}/build/bin" CACHE PATH
    "Folder of the native build's tools (m6809-asm, m6809-recompile, corvane-proms, ...)")
set(host_tools m6809-asm m6809-recompile m6809-vectors-gen corvane-proms corvane-demo-pack drv-demo-pack
               corvane-romset-binding)
# The random program writer serves only the generator's tests (a release builds without them).
if(CORVANE_BUILD_TESTS)
  list(APPEND host_tools m6809-randprog)
endif()
foreach(tool IN LISTS host_tools)
  set(path "${CORVANE_HOST_TOOLS}/${tool}")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "the cross build needs the host tool ${tool} in ${CORVANE_HOST_TOOLS}: "
                        "build the native tools first (cmake --preset release && cmake --build --preset release)")
  endif()
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION "${path}")
endforeach()

# Every area builds for Windows (the renderer loads its GL entry points itself, the platform layer
# and the launcher's system side have Win32 forms) but the ROM-set binder, a build-time tool that
# comes from the native build above.
list(REMOVE_ITEM CORVANE_AREAS tools/romset tools/release)
# The suites that check against libzip and libpng on Linux (tests/base) use a small archive writer
# of the tests' and the tests' PNG reader here; the end-to-end suite starts the game through the
# tests' child-process runner. Cases that need Linux itself (display variables, /dev/full, inotify,
# address-space limits) stay in the Linux build.
set(CORVANE_TEST_AREAS machine/cpu6809 tools/m6809 tools/vectors machine/chips tools/recompiler machine/recompiled
                       machine/corvane shell base machine/board machine/drevanth e2e render/win32 platform launcher release)

# Static zlib: the executables carry their libraries.
set(ZLIB_USE_STATIC_LIBS ON)

# GoogleTest from its sources, built with this compiler.
set(CORVANE_GOOGLETEST_SOURCE "/usr/src/googletest/googletest" CACHE PATH "GoogleTest's source folder")
if(CORVANE_BUILD_TESTS)
  add_subdirectory("${CORVANE_GOOGLETEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)
endif()

# Tests run under Wine (through <build>/wine-run, written here) in a prefix of the build's own,
# with no audio driver (Wine's audio crashed on a machine without a sound card), without the
# debugger (a crashing test then fails at once instead of waiting in winedbg), and without the
# Mono and Gecko installers or desktop menu entries. The test `wine_prefix` creates the prefix
# before the others start.
find_program(CORVANE_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(CORVANE_WINE NAMES wine64 wine)
set(CORVANE_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
if(CORVANE_WINE AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(wine_run "${CMAKE_BINARY_DIR}/wine-run")
  file(WRITE "${wine_run}" "#!/bin/sh\n"
    "export WINEDEBUG=-all WINEPREFIX='${CORVANE_WINE_PREFIX}'\n"
    "export WINEDLLOVERRIDES='winealsa.drv,winepulse.drv,wineoss.drv=d;mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d'\n"
    "exec '${CORVANE_WINE}' \"$@\"\n")
  file(CHMOD "${wine_run}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                       WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${wine_run}")
endif()
