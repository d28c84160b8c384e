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
set(project_folders app bench cmake core docs errors host input platform tests tools)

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
                      "host -> core, input; errors below all three):\n${report}")
endif()
if(DEFINED STAMP)
  file(WRITE ${STAMP} "")
endif()
