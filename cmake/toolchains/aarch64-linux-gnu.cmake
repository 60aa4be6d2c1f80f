# Cross-compiling for 64-bit Arm Linux with Debian's g++-aarch64-linux-gnu. The programs built
# run on the build machine under qemu's user-mode emulation (Debian's qemu-user or
# qemu-user-static), so CTest runs the whole suite here.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(SVGFILL_TARGET_TRIPLE aarch64-linux-gnu)
# Debian installs the target's C library and headers here.
set(SVGFILL_TARGET_SYSROOT /usr/${SVGFILL_TARGET_TRIPLE})

# The C compiler is for GoogleTest, which the test suite builds from its sources.
set(CMAKE_C_COMPILER ${SVGFILL_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${SVGFILL_TARGET_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH ${SVGFILL_TARGET_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the target's files only: the build machine's (its librsvg, its cairo) name
# libraries that a program for the target cannot link. Debian's cross packages put none there,
# so the render library is built without rendering, and configure says so.
set(ENV{PKG_CONFIG_LIBDIR} "${SVGFILL_TARGET_SYSROOT}/lib/pkgconfig:${SVGFILL_TARGET_SYSROOT}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

find_program(SVGFILL_QEMU NAMES qemu-aarch64 qemu-aarch64-static)
if(SVGFILL_QEMU)
  # -L points the emulated dynamic loader at the target's libraries.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SVGFILL_QEMU} -L ${SVGFILL_TARGET_SYSROOT})
endif()
