# 32-bit little-endian MIPS, the gateway's own target, with Debian's mipsel cross compiler.
# Binaries run under qemu-mipsel-static with the cross libc in /usr/mipsel-linux-gnu.
#   cmake -S . -B build-mipsel -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mipsel-linux-gnu.cmake
# scripts/cross-test.sh mipsel fills the build-local sysroot (safeclib, GoogleTest) first.
set(QV_CROSS_ARCH mipsel)
set(QV_CROSS_TRIPLET mipsel-linux-gnu)
set(QV_CROSS_MULTIARCH mipsel-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR mips)
include("${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake")

# safeclib is unpacked from Debian's mipsel packages into the sysroot.
set(ENV{PKG_CONFIG_LIBDIR}
    "${QV_CROSS_SYSROOT}/usr/lib/${QV_CROSS_MULTIARCH}/pkgconfig:${QV_CROSS_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${QV_CROSS_SYSROOT}")
list(APPEND CMAKE_FIND_ROOT_PATH "/usr/${QV_CROSS_TRIPLET}")

# nlohmann-json is header-only: the host's copy serves every target.
if(NOT nlohmann_json_DIR AND EXISTS /usr/share/cmake/nlohmann_json/nlohmann_jsonConfig.cmake)
  set(nlohmann_json_DIR /usr/share/cmake/nlohmann_json CACHE PATH "nlohmann-json package (header-only, host copy)")
endif()

find_program(QV_QEMU_MIPSEL qemu-mipsel-static)
if(QV_QEMU_MIPSEL)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      "${QV_QEMU_MIPSEL};-L;/usr/${QV_CROSS_TRIPLET};-E;LD_LIBRARY_PATH=${QV_CROSS_SYSROOT}/usr/lib/${QV_CROSS_MULTIARCH}")
endif()
