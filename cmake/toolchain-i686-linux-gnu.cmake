# 32-bit x86 build with Debian's i686 cross compiler. The binaries run natively on an
# amd64 host with the i386 multiarch runtime (libc6:i386, libstdc++6:i386, libsafec3:i386).
#   cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-linux-gnu.cmake
# scripts/cross-test.sh i686 installs the packages and builds GoogleTest for this target.
set(QV_CROSS_ARCH i686)
set(QV_CROSS_TRIPLET i686-linux-gnu)
set(QV_CROSS_MULTIARCH i386-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
include("${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake")

# safeclib comes from the host's i386 multiarch package; pkg-config must see only that one.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${QV_CROSS_MULTIARCH}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# The host root holds the i386 multiarch files (and the header-only packages).
list(APPEND CMAKE_FIND_ROOT_PATH "/")
