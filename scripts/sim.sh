#!/usr/bin/env bash
# The main job: build the library and the stand-in host, then run a scenario (default: the
# bundled home gateway) through libquorvel.so and print the transcript.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
cmake -S "$here" -B "$here/build" -DQV_TESTS=OFF >/dev/null
cmake --build "$here/build" -j"$(nproc)" --target pravex-sim >/dev/null
scenario=${1:-$here/examples/gateway.json}
[ $# -gt 0 ] && shift
exec "$here/build/tools/pravex-sim/pravex-sim" "$scenario" "$@"
