# GoogleTest for the test programs, as the targets GTest::gtest and GTest::gtest_main. A native
# build uses the installed package. Debian's GoogleTest libraries are built for the build
# machine only, so a cross build compiles GoogleTest from its sources (Debian's googletest
# source package, installed with libgtest-dev) for the target instead.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
  return()
endif()

set(SVGFILL_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
if(NOT EXISTS ${SVGFILL_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "no GoogleTest sources in ${SVGFILL_GTEST_SOURCE_DIR} (apt-get install libgtest-dev)")
endif()
set(BUILD_GMOCK OFF)
set(INSTALL_GTEST OFF)
add_subdirectory(${SVGFILL_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# Newer GoogleTest sources name their targets this way themselves.
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()
