#!/usr/bin/env bash
# What each request kind costs the library on a gateway with N connections, and how that grows
# with N: instructions in the library (callgrind), host calls by slot, UCI commits per package.
#
#   scripts/bench.sh [--short] [--build DIR] [--out DIR]
#
# --short runs N = 1, 4, 16 only (CI). The table goes to standard output and to OUT/bench.md, the
# log-log plot to OUT/bench.png (OUT: docs/ for the full run, BUILD/bench/ for --short).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
out=""
sizes=(1 4 16 64 255)
while [ $# -gt 0 ]; do
  case $1 in
    --short) sizes=(1 4 16) ;;
    --build) build=$2; shift ;;
    --out) out=$2; shift ;;
    *) echo "usage: scripts/bench.sh [--short] [--build DIR] [--out DIR]" >&2; exit 2 ;;
  esac
  shift
done
[ -n "$out" ] || { [ ${#sizes[@]} -eq 5 ] && out=$here/docs || out=$build/bench; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

"$here/scripts/deps.sh"
[ -f "$build/CMakeCache.txt" ] || cmake -S "$here" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target quorvel pravex-sim >/dev/null
sim=$build/tools/pravex-sim/pravex-sim
gen=$here/scripts/bench_scenario.py
runs=$build/bench/runs
rm -rf "$runs"
mkdir -p "$runs"

# The gateway of each size is built up through the library itself, natively; its files and
# database are the starting point of every measured request.
for n in "${sizes[@]}"; do
  python3 "$gen" setup "$n" >"$runs/setup-$n.scenario"
  "$sim" "$runs/setup-$n.scenario" --json --state "$runs/state-$n.json" >"$runs/setup-$n.transcript" ||
    { echo "bench: the setup of N=$n failed (see $runs/setup-$n.transcript)" >&2; exit 1; }
  python3 - "$runs/setup-$n.transcript" <<'EOF'
import json, sys
t = json.load(open(sys.argv[1]))
bad = [s["step"] for s in t["steps"] if s["result"] != 0 or s["leakedBlocks"] != 0 or "unexpectedSlots" in s]
if "error" in t or bad:
    sys.exit("bench: setup steps failed: %s %s" % (t.get("error", ""), bad))
EOF
done

# Each run: INIT, then the measured request. Callgrind counts only inside sl_network_handler and
# dumps after each call; the last dump is the measured request. Symbols are bound at load time so
# that no lazy binding is counted.
measure() {  # kind n
  local kind=$1 n=$2 base=$runs/$1-$2
  python3 "$gen" measure "$kind" "$n" "$runs/state-$n.json" >"$base.scenario" || return 0
  LD_BIND_NOW=1 valgrind --tool=callgrind --log-file="$base.vglog" --callgrind-out-file="$base.cgout" \
    --collect-atstart=no --toggle-collect=sl_network_handler --dump-after=sl_network_handler \
    --dump-instr=no --compress-strings=no --compress-pos=no \
    "$sim" "$base.scenario" --json >"$base.json"
  local f last=0
  for f in "$base".cgout.*; do [ "${f##*.}" -gt "$last" ] && last=${f##*.}; done
  mv "$base.cgout.$last" "$base.cg"
  rm -f "$base".cgout*
}
export -f measure
export gen runs sim
for kind in $(python3 "$gen" kinds); do
  for n in "${sizes[@]}"; do echo "$kind $n"; done
done | xargs -P "$(nproc)" -L 1 bash -c 'measure "$0" "$1"'

python3 "$here/scripts/bench_report.py" "$runs" "$out/bench.md" "$runs/plot.dat"
kinds=$(python3 "$gen" kinds | wc -l)
gnuplot <<EOF
set terminal png size 960,640
set output "$out/bench.png"
set title "libquorvel: instructions per request over the number of WAN connections"
set logscale xy
set xlabel "N (WAN connections; N/4 bridges, N static routes)"
set ylabel "instructions in the library"
set key outside right
set grid
plot for [i=2:$((kinds + 1))] "$runs/plot.dat" using 1:i with linespoints title columnhead(i)
EOF
echo "table: $out/bench.md, plot: $out/bench.png"
