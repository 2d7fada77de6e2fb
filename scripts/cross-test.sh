#!/usr/bin/env bash
# Build and test the tree for a 32-bit target: i686 (runs natively) or mipsel (the
# gateway's own target, runs under qemu-user). Installs what is missing on a Debian 12
# machine (needs root then), fills a build-local sysroot, configures build-ARCH, builds
# everything and runs ctest there.
#
#   scripts/cross-test.sh i686|mipsel [extra cmake -D options for build-ARCH]
#
# Environment: JOBS (default: nproc), QV_CROSS_SYSROOT (default: build-cross-sysroot/ARCH),
# BUILD_TYPE (default: RelWithDebInfo).
set -euo pipefail

ARCH=${1:-}
case "$ARCH" in
  i686)   TRIPLET=i686-linux-gnu;   DEBARCH=i386 ;;
  mipsel) TRIPLET=mipsel-linux-gnu; DEBARCH=mipsel ;;
  *) echo "usage: $0 i686|mipsel" >&2; exit 2 ;;
esac

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${JOBS:-$(nproc)}
BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
TOOLCHAIN="$ROOT/cmake/toolchain-$TRIPLET.cmake"
SYSROOT=${QV_CROSS_SYSROOT:-$ROOT/build-cross-sysroot/$ARCH}
BUILD="$ROOT/build-$ARCH"
export QV_CROSS_SYSROOT="$SYSROOT"

step() { printf '== [%s] %s\n' "$ARCH" "$*"; }
t_start=$SECONDS

# ---- packages ---------------------------------------------------------------------------
common_pkgs=(cmake make pkg-config libgtest-dev googletest nlohmann-json3-dev)
if [ "$ARCH" = i686 ]; then
  arch_pkgs=(g++-i686-linux-gnu libsafec-dev:i386 libstdc++6:i386)
else
  # safeclib for mipsel is not installed but unpacked into the sysroot (below).
  arch_pkgs=(g++-mipsel-linux-gnu qemu-user-static)
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q '^install ok installed$'; }

apt_updated=0
apt_update() {
  if [ "$apt_updated" = 0 ]; then
    step "apt-get update"
    apt-get -o DPkg::Lock::Timeout=600 update -q
    apt_updated=1
  fi
}

as_root() {
  if [ "$(id -u)" != 0 ]; then
    echo "cross-test: needs root for: $*" >&2
    exit 1
  fi
}

ensure_foreign_arch() {
  if ! dpkg --print-foreign-architectures | grep -qx "$DEBARCH"; then
    as_root "dpkg --add-architecture $DEBARCH"
    step "dpkg --add-architecture $DEBARCH"
    dpkg --add-architecture "$DEBARCH"
    apt_updated=0
    apt_update
  fi
}

missing=()
for p in "${common_pkgs[@]}" "${arch_pkgs[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root "${missing[@]}"
  ensure_foreign_arch
  apt_update
  step "apt-get install ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
fi

# ---- sysroot: safeclib for mipsel ---------------------------------------------------------
mkdir -p "$SYSROOT"
if [ "$ARCH" = mipsel ]; then
  pc="$SYSROOT/usr/lib/$TRIPLET/pkgconfig/libsafec.pc"
  if [ ! -f "$pc" ] || [ ! -e "$SYSROOT/usr/lib/$TRIPLET/libsafec.so" ]; then
    as_root "apt-get download libsafec3:$DEBARCH libsafec-dev:$DEBARCH"
    ensure_foreign_arch
    debs="$ROOT/build-cross-sysroot/debs-$ARCH"
    rm -rf "$debs" && mkdir -p "$debs"
    chown _apt "$debs" 2>/dev/null || true # lets apt fetch sandboxed
    step "apt-get download libsafec3:$DEBARCH libsafec-dev:$DEBARCH"
    # A package list older than the archive names debs that are gone: refresh once.
    (cd "$debs" && apt-get download -q libsafec3:"$DEBARCH" libsafec-dev:"$DEBARCH") || {
      apt_update
      (cd "$debs" && apt-get download -q libsafec3:"$DEBARCH" libsafec-dev:"$DEBARCH")
    }
    for d in "$debs"/*.deb; do dpkg-deb -x "$d" "$SYSROOT"; done
    [ -f "$pc" ] || { echo "cross-test: $pc missing after unpacking" >&2; exit 1; }
  fi
fi

# ---- sysroot: GoogleTest built for the target ---------------------------------------------
gtest_src=/usr/src/googletest
gtest_stamp="$SYSROOT/.gtest-stamp"
gtest_want="$(dpkg-query -W -f='${Version}' libgtest-dev) $(cat "$TOOLCHAIN" "$ROOT/cmake/cross-common.cmake" | cksum | cut -d' ' -f1) $($TRIPLET-g++ -dumpfullversion)"
if [ ! -f "$gtest_stamp" ] || [ "$(cat "$gtest_stamp")" != "$gtest_want" ] \
   || [ ! -f "$SYSROOT/usr/lib/cmake/GTest/GTestConfig.cmake" ]; then
  step "GoogleTest for $TRIPLET from $gtest_src"
  gb="$ROOT/build-cross-sysroot/gtest-build-$ARCH"
  rm -rf "$gb"
  cmake -S "$gtest_src" -B "$gb" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$SYSROOT/usr" \
        -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON >"$gb.log" 2>&1 \
    || { cat "$gb.log"; exit 1; }
  cmake --build "$gb" -j "$JOBS" >>"$gb.log" 2>&1 || { cat "$gb.log"; exit 1; }
  cmake --install "$gb" >>"$gb.log" 2>&1 || { cat "$gb.log"; exit 1; }
  rm -rf "$gb"
  echo "$gtest_want" >"$gtest_stamp"
fi
t_prep=$((SECONDS - t_start))

# ---- configure, build, test -------------------------------------------------------------
step "configure $BUILD"
if [ -f "$BUILD/CMakeCache.txt" ] \
   && ! grep -qx "CMAKE_TOOLCHAIN_FILE:FILEPATH=$TOOLCHAIN" "$BUILD/CMakeCache.txt"; then
  rm -rf "$BUILD"
fi
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DQV_TESTS=ON "${@:2}" >/dev/null
t0=$SECONDS
step "build (-j$JOBS)"
cmake --build "$BUILD" -j "$JOBS" >"$BUILD/cross-build.log" 2>&1 || { cat "$BUILD/cross-build.log"; exit 1; }
t_build=$((SECONDS - t0))

t0=$SECONDS
step "ctest"
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 600 -LE fuzz
t_test=$((SECONDS - t0))

# The simulator drives the library through the shipped example configuration.
sim="$BUILD/tools/pravex-sim/pravex-sim"
if [ "$ARCH" = i686 ] && [ -x "$sim" ] && [ -f "$ROOT/examples/gateway.json" ]; then
  step "pravex-sim examples/gateway.json"
  (cd "$ROOT" && timeout 300 "$sim" examples/gateway.json </dev/null)
fi

step "done: prepare ${t_prep}s, build ${t_build}s, test ${t_test}s, total $((SECONDS - t_start))s"
