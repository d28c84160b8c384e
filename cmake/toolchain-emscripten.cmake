# Build for web browsers with Emscripten (Debian's emscripten package):
#   cmake -S . -B build-web -G Ninja --toolchain cmake/toolchain-emscripten.cmake
# (or simply `cmake --preset web`). Programs become a .js loader and a .wasm module;
# CTest runs the ones that are tests under node.
#
# Everything comes from the installed Emscripten and its prebuilt system libraries; the
# build never asks Emscripten's ports for anything (they would be downloaded).

# Emscripten's own file calls the target "x86" unless told otherwise, and the x86 options
# of the top-level list (SSE2 maths) mean nothing to WebAssembly.
set(EMSCRIPTEN_SYSTEM_PROCESSOR wasm32)

execute_process(COMMAND em-config EMSCRIPTEN_ROOT
                OUTPUT_VARIABLE raycast_emscripten_root
                OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE raycast_em_config_result)
if(NOT raycast_em_config_result EQUAL 0 OR NOT EXISTS "${raycast_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")
  message(FATAL_ERROR "Emscripten not found (em-config EMSCRIPTEN_ROOT failed); scripts/install-deps web installs it")
endif()
include("${raycast_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")

# Emscripten's JavaScript optimiser runs under the machine's node and needs the acorn
# parser. Debian installs it (node-acorn) in /usr/share/nodejs, where Debian's own node
# looks, but a node from elsewhere does not look there. The configure step's own test
# builds see the variable through this process's environment; links run with it set.
set(raycast_node_path /usr/share/nodejs)
if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
  string(FIND ":$ENV{NODE_PATH}:" ":${raycast_node_path}:" raycast_node_path_at)
  if(raycast_node_path_at EQUAL -1)
    set(raycast_node_path "${raycast_node_path}:$ENV{NODE_PATH}")
  else()
    set(raycast_node_path "$ENV{NODE_PATH}")
  endif()
endif()
set(ENV{NODE_PATH} "${raycast_node_path}")
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=${raycast_node_path}")
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=${raycast_node_path}")

# The program reports start-up failures by exceptions, so catching them must work
# (Emscripten's default only lets them abort the program).
set(CMAKE_C_FLAGS_INIT "-fexceptions")
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
# The core's 16-byte vector path is compiled as wasm SIMD (SIMD128), which every current
# browser runs; RAYCAST_WASM_SIMD=OFF builds a site for browsers without it, on the
# portable path.
option(RAYCAST_WASM_SIMD "Compile the core's vector path as WebAssembly SIMD" ON)
if(RAYCAST_WASM_SIMD)
  string(APPEND CMAKE_C_FLAGS_INIT " -msimd128")
  string(APPEND CMAKE_CXX_FLAGS_INIT " -msimd128")
endif()
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")

# wasm-ld knows --whole-archive as GNU ld does; CMake only says so for the platforms it
# knows, and the display drivers are linked whole.
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
