# Cross build for 32-bit x86 Windows with mingw-w64:
#   cmake -S . -B build-win32 -G Ninja --toolchain cmake/toolchain-i686-w64-mingw32.cmake
# (or simply `cmake --preset win32`).
#
# The executable must run on a bare Windows installation, so the GCC and C++ runtimes (and
# winpthread, when the posix thread flavour of the compiler is the one found) are linked
# statically: the only DLLs left to import are the system's own.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(mingw_triplet i686-w64-mingw32)

# Debian installs two flavours of the compiler; prefer the posix one, whose libstdc++ has
# std::thread and std::mutex, and fall back to whatever the plain name points to.
find_program(CMAKE_C_COMPILER NAMES ${mingw_triplet}-gcc-posix ${mingw_triplet}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${mingw_triplet}-g++-posix ${mingw_triplet}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${mingw_triplet}-windres windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# SSE2 doubles for every translation unit, not only the caster's: the Direct3D device puts
# the x87 unit into single precision, and nothing of the program should depend on it.
# Windows only guarantees a 4-byte aligned stack when it calls a window procedure, while
# GCC assumes 16 bytes for its spilled SSE values; -mstackrealign makes every function that
# needs the alignment establish it itself.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# Programs built here are run under Wine wherever a build step or a test needs to run one.
# The wrapper makes and reuses one throw-away Wine prefix per build directory.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/wine/run-under-wine)
