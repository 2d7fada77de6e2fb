#!/usr/bin/env python3
"""Reads the runs of scripts/bench.sh and prints the table (Markdown) and writes the plot data.

  bench_report.py DIR TABLE.md PLOT.dat

DIR holds, per request kind K and gateway size N, K-N.json (the simulator's transcript, --json) and
K-N.cg (the callgrind dump of the last sl_network_handler call of that run).
"""
import glob
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_scenario  # noqa: E402

LIMIT_N1 = 2_000_000
LIMIT_EXPONENT = 1.1


def is_library(ob):
    return os.path.basename(ob).startswith("libquorvel.so")


def is_runtime(ob):
    # The C and C++ runtime and safeclib: what the library runs on the gateway too. The stand-ins
    # (platform/ in the build tree) and the host (the simulator) are not in it.
    return ob.startswith("/lib/") or ob.startswith("/usr/lib/") or ob.startswith("/lib64/")


def library_cost(path):
    """Instructions of the library itself in one callgrind dump: its own instructions, plus what its
    calls into the runtime cost, less what runtime code spent calling back into the library (that
    is in the library's own count already). Calls into the host and the stand-ins are left out."""
    own = into_runtime = callbacks = 0
    ob = cob = None
    pending_call = False
    with open(path) as f:
        for line in f:
            c = line[0]
            if c.isdigit() or c == "+" or c == "-" or c == "*":
                if pending_call:
                    cost = int(line.split()[1])
                    callee = cob if cob is not None else ob
                    if is_library(ob) and is_runtime(callee):
                        into_runtime += cost
                    elif is_runtime(ob) and is_library(callee):
                        callbacks += cost
                    pending_call = False
                    cob = None
                elif is_library(ob):
                    own += int(line.split()[1])
            elif line.startswith("ob="):
                ob = line[3:].strip()
            elif line.startswith("cob="):
                cob = line[4:].strip()
            elif line.startswith("calls="):
                pending_call = True
            elif line.startswith("fn="):
                cob = None
    return own + into_runtime - callbacks


def fmt_ir(v):
    if v is None:
        return "—"
    if v >= 1e6:
        return "%.2fM" % (v / 1e6)
    return "%.0fk" % (v / 1e3)


def series(values):
    """"3" when equal at every N, else "3/3/4/7/12" in N order."""
    if len(set(values)) == 1:
        return str(values[0])
    return "/".join(str(v) for v in values)


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    rundir, table_path, plot_path = argv[1:]
    sizes = sorted({int(os.path.basename(p).rsplit("-", 1)[1][:-5]) for p in glob.glob(os.path.join(rundir, "*-*.json"))})
    failures = []
    rows = []
    for kind in bench_scenario.KIND_ORDER:
        ir, calls, commits, repeats = {}, {}, {}, {}
        for n in sizes:
            tpath = os.path.join(rundir, "%s-%d.json" % (kind, n))
            cgpath = os.path.join(rundir, "%s-%d.cg" % (kind, n))
            if not os.path.exists(tpath):
                continue
            with open(tpath) as f:
                t = json.load(f)
            if "error" in t:
                failures.append("%s N=%d: scenario error: %s" % (kind, n, t["error"]))
                continue
            step = t["steps"][-1]
            problems = bench_scenario.check(kind, step)
            if problems:
                failures.append("%s N=%d: %s" % (kind, n, problems))
                continue
            ir[n] = library_cost(cgpath)
            calls[n] = {int(k): v for k, v in step["hostCalls"].items()}
            reads = step.get("dbReads", [])
            repeats[n] = len(reads) - len(set(reads))
            per_pkg = {}
            for c in step["uciCommits"]:
                per_pkg[c["package"]] = per_pkg.get(c["package"], 0) + 1
            commits[n] = per_pkg
        if ir:
            rows.append((kind, ir, calls, commits, repeats))

    big = [n for n in sizes if n >= 16] or sizes
    lo, hi = (16, max(big)) if 16 in sizes and max(big) > 16 else (sizes[-2], sizes[-1]) if len(sizes) > 1 else (None, None)
    out = []
    head = ["request"] + ["N=%d" % n for n in sizes] + ["exponent %s→%s" % (lo, hi) if lo else "exponent",
                                                         "host calls by slot", "repeated reads", "UCI commits"]
    out.append("| " + " | ".join(head) + " |")
    out.append("|" + "---|" * len(head))
    notes = []
    for kind, ir, calls, commits, repeats in rows:
        exp = None
        if lo in ir and hi in ir and ir[lo] > 0:
            exp = math.log(ir[hi] / ir[lo]) / math.log(hi / lo)
        ns = [n for n in sizes if n in ir]
        slots = sorted({s for n in ns for s in calls[n]})
        slot_text = ", ".join("%d: %s" % (s, series([calls[n].get(s, 0) for n in ns])) for s in slots)
        pkgs = sorted({p for n in ns for p in commits[n]})
        commit_text = ", ".join("%s %s" % (p, series([commits[n].get(p, 0) for n in ns])) for p in pkgs) or "none"
        cells = [kind] + [fmt_ir(ir.get(n)) for n in sizes] + ["%.2f" % exp if exp is not None else "—",
                                                               slot_text or "none",
                                                               series([repeats[n] for n in ns]), commit_text]
        out.append("| " + " | ".join(cells) + " |")
        if 1 in ir and ir[1] >= LIMIT_N1:
            notes.append("%s: %s instructions at N=1 (target under %s)" % (kind, fmt_ir(ir[1]), fmt_ir(LIMIT_N1)))
        if exp is not None and exp > LIMIT_EXPONENT:
            notes.append("%s: grows with exponent %.2f (target at most %.1f)" % (kind, exp, LIMIT_EXPONENT))
    text = "\n".join(out) + "\n"
    text += "\nOver the targets: " + ("; ".join(notes) if notes else "none") + ".\n"
    with open(table_path, "w") as f:
        f.write(text)
    sys.stdout.write(text)

    with open(plot_path, "w") as f:
        f.write("N " + " ".join(row[0] for row in rows) + "\n")
        for n in sizes:
            f.write(str(n) + " " + " ".join(str(row[1].get(n, "NaN")) for row in rows) + "\n")
    if failures:
        print("\nrequests that did not do what they are measured for:", file=sys.stderr)
        for line in failures:
            print("  " + line, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
