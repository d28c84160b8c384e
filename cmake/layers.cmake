# The build enforces the arrows between the program's layers (app -> host, input ->
# platform; host -> core, input; error reporting below the host, the input devices and
# the app), twice:
#   - includes: check_includes.cmake reads every include line of core/, errors/, host/,
#     input/, app/ and platform/ (the portable layer's own floors) whenever one of their
#     files changes, and fails the build on a wrong-way include;
#   - symbols: each library is linked whole into a small program together with only the
#     libraries its arrows allow, so a call the wrong way is an undefined reference.

file(GLOB_RECURSE layer_files CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/core/*.h ${PROJECT_SOURCE_DIR}/core/*.cpp
  ${PROJECT_SOURCE_DIR}/errors/*.h ${PROJECT_SOURCE_DIR}/errors/*.cpp
  ${PROJECT_SOURCE_DIR}/host/*.h ${PROJECT_SOURCE_DIR}/host/*.cpp
  ${PROJECT_SOURCE_DIR}/input/*.h ${PROJECT_SOURCE_DIR}/input/*.cpp
  ${PROJECT_SOURCE_DIR}/app/*.h ${PROJECT_SOURCE_DIR}/app/*.cpp
  ${PROJECT_SOURCE_DIR}/platform/*.h ${PROJECT_SOURCE_DIR}/platform/*.cpp)
set(include_stamp ${CMAKE_BINARY_DIR}/layer_includes.checked)
add_custom_command(OUTPUT ${include_stamp}
  COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DSTAMP=${include_stamp}
          -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
  DEPENDS ${layer_files} ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
  COMMENT "Checking the layers' includes"
  VERBATIM)
add_custom_target(raycast_layer_includes ALL DEPENDS ${include_stamp})

# `library` whole, with what it links and nothing more. PLATFORM: it sits on the platform,
# which needs a display driver to link on the portable layer. OBJECTS: objects to link in
# beside it (the program entry's).
function(raycast_check_links library)
  cmake_parse_arguments(PARSE_ARGV 1 check "PLATFORM" "" "OBJECTS")
  set(check ${library}_link_check)
  add_executable(${check} ${PROJECT_SOURCE_DIR}/cmake/link_check.cpp ${check_OBJECTS})
  target_link_libraries(${check} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
  if(check_PLATFORM AND TARGET raycast_driver_headless)
    target_link_libraries(${check} PRIVATE raycast_driver_headless)
  endif()
  set_target_properties(${check} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
