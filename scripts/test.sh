#!/usr/bin/env bash
# The whole test suite: native build, a build against a system libuci, AddressSanitizer/
# UndefinedBehaviorSanitizer build, the reader and request fuzz targets (when clang is there) and the 32-bit
# gateway targets.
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

# The benchmark's short form (N up to 16): it keeps working; its figures are not checked.
echo "=== bench (short)"
"$here/scripts/bench.sh" --short --build "$here/build" >/dev/null

# The library against a system's libuci (-DQV_UCI=system): our stand-in installed as one into a
# prefix, then the library and the UCI suite built and run against that prefix alone.
echo "=== system libuci"
sysuci=$here/build-sysuci
rm -rf "$sysuci/prefix"
cmake --install "$here/build" --component libuci --prefix "$sysuci/prefix" >/dev/null
cmake -S "$here" -B "$sysuci" -DQV_UCI=system -DCMAKE_PREFIX_PATH="$sysuci/prefix" >/dev/null
cmake --build "$sysuci" -j"$jobs" --target quorvel uci_tests >/dev/null
test ! -e "$sysuci/platform/uci/libuci.so"  # nothing bundled was built
readelf -d "$sysuci/libquorvel.so" | grep -q 'NEEDED.*\[libuci\.so\]'
(cd "$sysuci" && ctest -j"$jobs" --output-on-failure --timeout 300 -L uci)
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite "asan+ubsan" "$here/build-asan" -DQV_SANITIZE=ON

if command -v clang++ >/dev/null; then
  echo "=== fuzz (clang, libFuzzer)"
  cmake -S "$here" -B "$here/build-fuzz" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQV_FUZZ=ON -DQV_TESTS=ON >/dev/null
  cmake --build "$here/build-fuzz" -j"$jobs" --target uci_fuzz_reader request_fuzz >/dev/null
  mkdir -p "$here/build-fuzz/corpus"
  "$here/build-fuzz/tests/uci/uci_fuzz_reader" -max_total_time=10 -runs=2000000 -max_len=4096 -seed=1 \
    "$here/build-fuzz/corpus" "$here/tests/uci/fuzz_seeds" 2>&1 | tail -n 3
  # Requests through the library over a brought-up gateway, seeded from the project's scenarios.
  fz=$here/build-fuzz/tests/frame
  rm -rf "$fz/request_seeds"
  mkdir -p "$fz/request_corpus"
  "$fz/request_fuzz" --seeds "$fz/request_seeds"
  "$fz/request_fuzz" -max_total_time=30 -max_len=4096 -seed=1 -timeout=10 \
    "$fz/request_corpus" "$fz/request_seeds" "$here/tests/frame/request_seeds" 2>&1 |
    grep -E "^Done|request_fuzz:|ERROR|SUMMARY|Test unit written"
fi

if [ -x "$here/scripts/cross-test.sh" ] && [ "${QV_SKIP_CROSS:-0}" != 1 ]; then
  for arch in i686 mipsel; do
    echo "=== $arch"
    "$here/scripts/cross-test.sh" "$arch"
  done
fi
echo "all suites passed"
