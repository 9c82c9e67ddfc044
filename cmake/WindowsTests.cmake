# The Windows build's tests under Wine, on Xvfb displays of their own (label "wine"):
#   velquine_wine_tests(<scr target>)
# registers every tests/wine/test_*.py, run with
#   VELQUINE_SCR                the built screen saver
#   VELQUINE_INSTALLER          the installer, when velquine_windows_installer() made one
#   VELQUINE_WINE_PROBE         the Wine tests' own probe program (tests/wine/probe)
#   VELQUINE_MONITORS_PROBE     their plain Win32 program over every monitor (probe/monitors.cpp)
#   VELQUINE_WINDOWS_BINARIES   the programs whose imports test_imports.py checks
#   VELQUINE_VERSION            the project's version
#   VELQUINE_XDESK, _XSHOT, _XFOCUS  the screen tests' X tools, built for this machine
# Call it after the screen saver and its installer are defined. The unit tests need nothing
# from here: the toolchain's emulator runs them through Wine.
include_guard(GLOBAL)
include(ExternalProject)

cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH VELQUINE_WINE_TESTS_ROOT)

function(velquine_wine_tests scr_target)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  find_program(VELQUINE_WINE wine REQUIRED)
  find_program(VELQUINE_OBJDUMP x86_64-w64-mingw32-objdump REQUIRED)
  set(wine_tests ${VELQUINE_WINE_TESTS_ROOT}/tests/wine)
  add_subdirectory(${wine_tests} ${CMAKE_BINARY_DIR}/tests/wine)

  # The X tools run on this machine, so they are built by its own compiler, in a project of
  # their own; an empty toolchain keeps a CMAKE_TOOLCHAIN_FILE in the environment out of it.
  set(tools ${CMAKE_BINARY_DIR}/screen-tools)
  ExternalProject_Add(velquine_screen_tools
    SOURCE_DIR ${wine_tests}/screen-tools
    BINARY_DIR ${tools}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE= -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_ALWAYS TRUE
    BUILD_BYPRODUCTS ${tools}/velquine_xdesk ${tools}/velquine_xshot ${tools}/velquine_xfocus)

  get_property(installer GLOBAL PROPERTY VELQUINE_INSTALLER)
  # Colon-separated, as ENVIRONMENT lists are semicolon-separated.
  set(binaries "$<TARGET_FILE:${scr_target}>:$<TARGET_FILE:velquine_wine_probe>:$<TARGET_FILE:velquine_wine_monitors_probe>")
  if(installer)
    string(APPEND binaries ":${installer}")
  endif()
  set(environment
    "VELQUINE_SCR=$<TARGET_FILE:${scr_target}>"
    "VELQUINE_INSTALLER=${installer}"
    "VELQUINE_WINE_PROBE=$<TARGET_FILE:velquine_wine_probe>"
    "VELQUINE_MONITORS_PROBE=$<TARGET_FILE:velquine_wine_monitors_probe>"
    "VELQUINE_WINDOWS_BINARIES=${binaries}"
    "VELQUINE_OBJDUMP=${VELQUINE_OBJDUMP}"
    "VELQUINE_VERSION=${PROJECT_VERSION}"
    "VELQUINE_BUILD=${CMAKE_BINARY_DIR}"
    "VELQUINE_XDESK=${tools}/velquine_xdesk"
    "VELQUINE_XSHOT=${tools}/velquine_xshot"
    "VELQUINE_XFOCUS=${tools}/velquine_xfocus")

  file(GLOB scripts CONFIGURE_DEPENDS ${wine_tests}/test_*.py)
  foreach(script ${scripts})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME wine.${name}
      COMMAND ${Python3_EXECUTABLE} ${script}
      WORKING_DIRECTORY ${wine_tests})
    # Each test makes a Wine prefix of its own (about 12 s of work and 700 MB of disk).
    set_tests_properties(wine.${name} PROPERTIES
      ENVIRONMENT "${environment}" LABELS wine TIMEOUT 900 PROCESSORS 2)
  endforeach()
endfunction()
