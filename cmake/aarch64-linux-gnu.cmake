# Cross-building for 64-bit ARM Linux with Debian's GCC cross compiler
# (g++-aarch64-linux-gnu), the target's libraries from /usr/aarch64-linux-gnu.
# Programs of the build (tests, test discovery) run under qemu-aarch64
# (Debian's qemu-user). scripts/test-aarch64.sh configures, builds and tests
# with this file.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(DNA_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${DNA_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)
