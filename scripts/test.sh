#!/usr/bin/env bash
# The whole test suite: native build, AddressSanitizer/UndefinedBehaviorSanitizer build,
# the reader fuzz target (when clang is there) and the 32-bit gateway targets.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
QV_WITH_CLANG=1 "$here/scripts/deps.sh"

run_suite() {  # name, build dir, extra cmake args...
  local name=$1 dir=$2
  shift 2
  echo "=== $name"
  cmake -S "$here" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs" >/dev/null
  (cd "$dir" && ctest -j"$jobs" --output-on-failure --timeout 300 -LE fuzz)
}

run_suite "native" "$here/build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite "asan+ubsan" "$here/build-asan" -DQV_SANITIZE=ON

if command -v clang++ >/dev/null; then
  echo "=== fuzz (clang, libFuzzer)"
  cmake -S "$here" -B "$here/build-fuzz" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQV_FUZZ=ON -DQV_TESTS=ON >/dev/null
  cmake --build "$here/build-fuzz" -j"$jobs" >/dev/null
  (cd "$here/build-fuzz" && ctest --output-on-failure -L fuzz)
fi

if [ -x "$here/scripts/cross-test.sh" ] && [ "${QV_SKIP_CROSS:-0}" != 1 ]; then
  for arch in i686 mipsel; do
    echo "=== $arch"
    "$here/scripts/cross-test.sh" "$arch"
  done
fi
echo "all suites passed"
