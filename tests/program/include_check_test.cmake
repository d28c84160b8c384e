# The build's include check (cmake/check_includes.cmake) over small trees of one file each,
# the program's layers and the portable layer's floors:
# every wrong-way include is named with its file and line, and includes that keep to the
# arrows pass.
#
#   cmake -DCHECK=<check_includes.cmake> -DWORK=<folder> -P include_check_test.cmake

cmake_minimum_required(VERSION 3.25)

# "file|its include lines, separated by commas|the report, or - when the tree must pass".
set(cases
  "host/render_host.cpp|\"app/settings_window.h\"|host/render_host.cpp:1: includes app/settings_window.h"
  "host/frame_loop.cpp|\"core/raycaster.h\",\"tools/picture.h\"|host/frame_loop.cpp:2: includes tools/picture.h"
  "input/input_devices.cpp|\"host/render_host.h\"|input/input_devices.cpp:1: includes host/render_host.h"
  "input/input_devices.h|<vector>,<host/graphics.h>|input/input_devices.h:2: includes host/graphics.h"
  "errors/error_reporting.cpp|\"platform/services.h\",\"input/input_devices.h\"|errors/error_reporting.cpp:2: includes input/input_devices.h"
  "errors/error_reporting.h|\"app/settings_window.h\"|errors/error_reporting.h:1: includes app/settings_window.h"
  "app/settings_window.cpp|\"platform/portable/headless/headless.h\"|app/settings_window.cpp:1: includes platform/portable/headless/headless.h"
  "app/program_entry.cpp|\"core/raycaster.h\"|app/program_entry.cpp:1: includes core/raycaster.h"
  "core/plain/caster_plain.cpp|<cmath>,\"platform/services.h\"|core/plain/caster_plain.cpp:2: includes platform/services.h"
  "host/render_host.cpp|\"host/render_host.h\",\"core/raycaster.h\",\"input/input_devices.h\",\"errors/error_reporting.h\",\"platform/services.h\",<cstring>|-"
  "input/input_devices.cpp|\"input/input_devices.h\",\"errors/error_reporting.h\",\"platform/services.h\"|-"
  "app/settings_window.cpp|\"app/settings_window.h\",\"app/settings_layout.h\",\"host/host_and_world.h\",\"input/input_devices.h\",\"platform/services.h\"|-"
  "errors/error_reporting.cpp|\"errors/error_reporting.h\",<cstdio>,\"platform/services.h\"|-"
  "core/raycaster.h|\"core/world_types.h\",<vector>|-"
  "platform/portable/user32/button.cpp|\"platform/portable/d3d9/d3d9_private.h\"|platform/portable/user32/button.cpp:1: includes platform/portable/d3d9/d3d9_private.h"
  "platform/portable/dinput8/data_formats.cpp|\"platform/portable/user32/user32_private.h\"|platform/portable/dinput8/data_formats.cpp:1: includes platform/portable/user32/user32_private.h"
  "platform/portable/drivers/sdl/sdl_driver.cpp|\"platform/portable/drivers/sdl/sdl_driver.h\",\"platform/portable/user32/user32.h\"|platform/portable/drivers/sdl/sdl_driver.cpp:2: includes platform/portable/user32/user32.h"
  "platform/portable/include/keys.h|\"platform/services.h\"|platform/portable/include/keys.h:1: includes platform/services.h"
  "platform/portable/diagnostics.cpp|\"platform/portable/user32/driver_host.h\"|platform/portable/diagnostics.cpp:1: includes platform/portable/user32/driver_host.h"
  "platform/portable/input_state.cpp|\"platform/portable/dinput8/dinput8_private.h\"|platform/portable/input_state.cpp:1: includes platform/portable/dinput8/dinput8_private.h"
  "platform/portable/com.cpp|\"platform/portable/user32/driver_host.h\"|platform/portable/com.cpp:1: includes platform/portable/user32/driver_host.h"
  "platform/portable/d3d9/device.cpp|\"platform/portable/d3d9/d3d9_private.h\",\"platform/portable/com.h\",\"platform/portable/user32/driver_host.h\",\"platform/portable/user32/program_calls.h\",\"platform/portable/diagnostics.h\",\"platform/services.h\"|-"
  "platform/portable/user32/driver_host.cpp|\"platform/portable/user32/driver_host.h\",\"platform/portable/input_state.h\",\"platform/portable/user32/user32.h\"|-"
  "platform/portable/drivers/web/web_driver.cpp|\"platform/portable/drivers/control_painter.h\",\"platform/portable/include/keys.h\",\"platform/services.h\"|-"
)

set(failures "")
set(index 0)
foreach(case IN LISTS cases)
  math(EXPR index "${index} + 1")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 includes)
  list(GET fields 2 expected)
  set(root ${WORK}/case-${index})
  file(REMOVE_RECURSE ${root})
  string(REPLACE "," ";" includes "${includes}")
  set(text "")
  foreach(include IN LISTS includes)
    string(APPEND text "#include ${include}\n")
  endforeach()
  file(WRITE ${root}/${file} "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expected STREQUAL "-")
    if(NOT result EQUAL 0)
      list(APPEND failures "${file} with ${includes}: refused, but keeps to the arrows:\n${output}")
    endif()
  else()
    # CMake wraps a long report line where it prints it.
    string(REGEX REPLACE "[ \t\n]+" " " flat "${output}")
    string(FIND "${flat}" "${expected}" at)
    if(result EQUAL 0 OR at EQUAL -1)
      list(APPEND failures "${file} with ${includes}: expected a failure naming \"${expected}\", got:\n${output}")
    endif()
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" report)
  message(FATAL_ERROR "${report}")
endif()
message(STATUS "${index} trees checked")
