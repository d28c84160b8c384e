# GoogleTest built from the sources Debian's googletest package installs, for the targets
# that have no prebuilt library of it (32-bit x86, Windows, WebAssembly):
#
#   raycast_googletest_from_source(<what the sources are for> [REQUIRED] [NO_THREADS])
#
# defines GTest::gtest and GTest::gtest_main. REQUIRED stops the configuration where the
# sources are missing; otherwise raycast_googletest_found says whether they were there.
# NO_THREADS builds it without pthreads (Windows under Wine, WebAssembly).
function(raycast_googletest_from_source purpose)
  cmake_parse_arguments(PARSE_ARGV 1 googletest "REQUIRED;NO_THREADS" "" "")
  set(RAYCAST_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for ${purpose}")
  if(NOT EXISTS ${RAYCAST_GOOGLETEST_SOURCE}/googletest/CMakeLists.txt)
    if(googletest_REQUIRED)
      message(FATAL_ERROR "GoogleTest sources not found in ${RAYCAST_GOOGLETEST_SOURCE} "
                          "(install Debian's googletest package or set RAYCAST_GOOGLETEST_SOURCE)")
    endif()
    set(raycast_googletest_found FALSE PARENT_SCOPE)
    return()
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  if(googletest_NO_THREADS)
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  endif()
  add_subdirectory(${RAYCAST_GOOGLETEST_SOURCE} ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
  set(raycast_googletest_found TRUE PARENT_SCOPE)
endfunction()
