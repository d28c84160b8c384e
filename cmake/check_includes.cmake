# Checks the include lines of the program's layers against the arrows between them:
#
#   cmake -DROOT=<source tree> [-DSTAMP=<file>] -P check_includes.cmake
#
# Every include of a project header ("core/...", "host/...", ...) in the files of a layer
# must name a header that the layer may use. On success the stamp file, if given, is
# written; otherwise each wrong-way include is reported as "file:line: includes header"
# and the script fails.

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "check_includes.cmake: ROOT is not set")
endif()

# The project's own top-level folders: an include that starts with one of them is a
# project header.
set(project_folders app bench cmake core docs errors host input platform site tests tools)

# Layer: "name|its files (globs below ROOT)|files left out of it (globs, or -)|allowed headers",
# lists separated by commas. A header is allowed when it equals an entry or starts with an
# entry that ends in "/".
set(layers
  "core|core/*|-|core/"
  "error reporting|errors/*|-|errors/,platform/services.h"
  "input|input/*|-|input/,errors/,platform/services.h"
  "host|host/*|-|host/,core/,input/,errors/,platform/services.h"
  "app|app/*|-|app/,host/,input/,errors/,platform/services.h"
)

# The portable layer, from the ground up: its declarations; the drivers, which know the
# layer only as the DriverHost they are given; what every service shares (diagnostics and
# the observer, the keyboard and mouse state); user32, where the native events arrive and
# the program's calls are recorded; the COM base; and the services built on them. A service
# offers the others its public headers; its private header stays in its folder.
set(user32_public "platform/portable/user32/user32.h,platform/portable/user32/driver_host.h,platform/portable/user32/program_calls.h")
set(service_shared "platform/portable/com.h,platform/portable/diagnostics.h,platform/portable/drivers/display_driver.h,platform/portable/drivers/layer_observer.h,platform/portable/include/,platform/services.h,${user32_public}")
list(APPEND layers
  "layer declarations|platform/portable/include/*|-|platform/portable/include/"
  "platform boundary|platform/services.h|-|platform/portable/include/"
  "display drivers|platform/portable/drivers/*|-|platform/portable/drivers/,platform/portable/include/,platform/services.h"
  "layer diagnostics|platform/portable/diagnostics.*|-|platform/portable/diagnostics.h,platform/portable/drivers/display_driver.h,platform/portable/drivers/layer_observer.h"
  "input state|platform/portable/input_state.*|-|platform/portable/input_state.h,platform/portable/include/,platform/services.h"
  "user32|platform/portable/user32/*|-|platform/portable/user32/,platform/portable/diagnostics.h,platform/portable/input_state.h,platform/portable/drivers/display_driver.h,platform/portable/drivers/layer_observer.h,platform/portable/include/,platform/services.h"
  "COM base|platform/portable/com.*|-|platform/portable/com.h,platform/portable/diagnostics.h,platform/portable/drivers/layer_observer.h,platform/portable/user32/program_calls.h,platform/services.h"
  "d3d9|platform/portable/d3d9/*|-|platform/portable/d3d9/,${service_shared}"
  "d3dx9|platform/portable/d3dx9/*|-|platform/portable/d3dx9/,${service_shared}"
  "dinput8|platform/portable/dinput8/*|-|platform/portable/dinput8/,platform/portable/input_state.h,${service_shared}"
)

function(allowed header allowances result)
  foreach(allowance IN LISTS allowances)
    string(LENGTH "${allowance}" length)
    string(SUBSTRING "${header}" 0 ${length} start)
    if(header STREQUAL allowance OR (allowance MATCHES "/$" AND start STREQUAL allowance))
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

set(problems "")
foreach(layer IN LISTS layers)
  string(REPLACE "|" ";" fields "${layer}")
  list(GET fields 1 patterns)
  list(GET fields 2 excluded_patterns)
  list(GET fields 3 allowances)
  string(REPLACE "," ";" patterns "${patterns}")
  string(REPLACE "," ";" excluded_patterns "${excluded_patterns}")
  string(REPLACE "," ";" allowances "${allowances}")
  set(files "")
  foreach(pattern IN LISTS patterns)
    file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${pattern})
    list(APPEND files ${found})
  endforeach()
  if(NOT excluded_patterns STREQUAL "-")
    foreach(pattern IN LISTS excluded_patterns)
      file(GLOB_RECURSE excluded RELATIVE ${ROOT} ${ROOT}/${pattern})
      if(excluded)
        list(REMOVE_ITEM files ${excluded})
      endif()
    endforeach()
  endif()
  list(FILTER files INCLUDE REGEX "\\.(h|hpp|cpp|cc)$")
  foreach(file IN LISTS files)
    file(STRINGS ${ROOT}/${file} lines)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
        continue()
      endif()
      set(header ${CMAKE_MATCH_1})
      string(REGEX MATCH "^[^/]+" top "${header}")
      if(NOT header MATCHES "/" OR NOT top IN_LIST project_folders)
        continue()
      endif()
      allowed("${header}" "${allowances}" fine)
      if(NOT fine)
        list(APPEND problems "${file}:${number}: includes ${header}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n" report)
  message(FATAL_ERROR "Includes against the layers' arrows (app -> host, input -> platform; "
                      "host -> core, input; errors below all three; inside the portable layer "
                      "as listed in cmake/check_includes.cmake):\n${report}")
endif()
if(DEFINED STAMP)
  file(WRITE ${STAMP} "")
endif()
