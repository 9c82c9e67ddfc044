# GoogleTest and GoogleMock for the tests: GTest::gtest, GTest::gmock, GTest::gtest_main and
# GTest::gmock_main. A native build finds Debian's installed libraries; a cross build has no
# libraries for its target, so it compiles them from Debian's sources (package googletest),
# with the same target names.
include_guard(GLOBAL)

if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
  return()
endif()

set(VELQUINE_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
  "GoogleTest's sources, built for a cross build")
if(NOT EXISTS ${VELQUINE_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${VELQUINE_GTEST_SOURCE_DIR}: "
    "install Debian's googletest package (scripts/setup does)")
endif()

function(velquine_gtest_from_source)
  # googletest's options take plain variables (policy CMP0077), which its own minimum version
  # would turn off.
  set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
  set(BUILD_GMOCK ON)
  set(INSTALL_GTEST OFF)
  set(gtest_build_tests OFF)
  set(gmock_build_tests OFF)
  set(gtest_build_samples OFF)
  set(BUILD_SHARED_LIBS OFF)
  # Only what a test links is built, and nothing of it is installed.
  add_subdirectory(${VELQUINE_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endfunction()
velquine_gtest_from_source()
set(GTest_FOUND TRUE)
