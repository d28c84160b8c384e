# 32-bit x86 Linux with the host's multilib compiler (Debian's g++-multilib):
#   cmake --preset m32
# The program and the portable layer as 32-bit code, so that what is true only of 32-bit
# Windows (pointers, handles and message parameters of four bytes, the structures the
# program fills) is checked by the layer's own tests too. Only the headless driver is built
# (RAYCAST_HEADLESS_ONLY): the desktop libraries are not installed for this architecture.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

# The Windows build's floating-point flags: SSE2 doubles in every translation unit, never
# the x87 unit.
set(CMAKE_C_FLAGS_INIT "-m32 -msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-m32 -msse2 -mfpmath=sse")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")

# The host runs the programs itself.
set(CMAKE_CROSSCOMPILING_EMULATOR "")
