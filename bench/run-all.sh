#!/bin/sh
# Runs every benchmark of the project and prints one report: each headline figure next to
# its anchor measured in the same run. Writes build/bench-report/report.md (the table and
# every benchmark's full output) and build/bench-report/report.png (ours / anchor, where
# above 1 means better than the anchor).
#   bench/run-all.sh            (builds the native preset and the corpus first)
set -eu
cd "$(dirname "$0")/.."
out=build/bench-report
mkdir -p "$out"

cmake --preset native >/dev/null
cmake --build --preset native -j"$(nproc)" >/dev/null
scripts/make-corpus.sh >/dev/null

: >"$out/figures.txt"
for bench in build/native/bench_*; do
    [ -x "$bench" ] || continue
    name=$(basename "$bench")
    echo "-- $name" >&2
    if ! "$bench" >"$out/$name.txt" 2>&1; then
        echo "   $name failed; its output is in $out/$name.txt" >&2
    fi
    grep '^@figure ' "$out/$name.txt" | sed 's/^@figure //' >>"$out/figures.txt" || true
done

# System calls per extracted small file, next to tar's (when strace is installed; the
# timing of the same tree is bench_stored_extract's).
if command -v strace >/dev/null 2>&1; then
    echo "-- small_files.py (system calls)" >&2
    if python3 bench/small_files.py --trace-only >"$out/bench_small_files.txt" 2>&1; then
        grep '^@figure ' "$out/bench_small_files.txt" | sed 's/^@figure //' >>"$out/figures.txt" || true
    else
        echo "   small_files.py failed; its output is in $out/bench_small_files.txt" >&2
    fi
fi

# The module's size against its budget: built here when the cross compiler is there, so
# that the figure is never an older build's.
if command -v i686-w64-mingw32-g++-posix >/dev/null 2>&1; then
    cmake --preset win32 >/dev/null
    cmake --build --preset win32 --target sfx -j"$(nproc)" >/dev/null
fi
if [ -f build/win32/sfx.exe ]; then
    printf 'module|sfx.exe size|%s|bytes|target 112 KiB|114688|lower\n' "$(stat -c %s build/win32/sfx.exe)" >>"$out/figures.txt"
fi

python3 - "$out" <<'PY'
import os, subprocess, sys
out = sys.argv[1]
rows = []
for line in open(os.path.join(out, "figures.txt")):
    parts = line.rstrip("\n").split("|")
    if len(parts) != 7:
        continue
    area, what, ours, unit, anchor, anchor_value, better = parts
    ours, anchor_value = float(ours), float(anchor_value)
    if anchor_value > 0 and ours > 0:
        score = ours / anchor_value if better == "higher" else anchor_value / ours
    else:
        score = 0.0
    rows.append((area, what, ours, unit, anchor, anchor_value, better, score))

def number(v):
    return f"{v:,.0f}" if v >= 100 else f"{v:,.2f}"

table = ["| area | figure | ours | anchor | anchor's | ours vs anchor |", "|---|---|---:|---|---:|---:|"]
for area, what, ours, unit, anchor, anchor_value, better, score in rows:
    table.append(f"| {area} | {what} ({unit}, {better} is better) | {number(ours)} | {anchor} | "
                 f"{number(anchor_value)} | {score:.2f}x |")
report = ["# Benchmark report", "", "Every figure next to its anchor, measured in the same run "
          "(above 1.00x: better than the anchor).", ""] + table + [""]
for name in sorted(f for f in os.listdir(out) if f.startswith("bench_") and f.endswith(".txt")):
    report += [f"## {name[:-4]}", "", "```"] + [l.rstrip("\n") for l in open(os.path.join(out, name))
                                              if not l.startswith("@figure ")] + ["```", ""]
open(os.path.join(out, "report.md"), "w").write("\n".join(report))
print("\n".join(table))

data = os.path.join(out, "chart.dat")
with open(data, "w") as f:
    for area, what, *_rest, score in rows:
        f.write(f"\"{area}: {what}\" {score:.3f}\n")
try:
    subprocess.run(["gnuplot"], input=f"""
set terminal pngcairo size 1100,{120 + 28 * max(len(rows), 1)} font ',10'
set output '{os.path.join(out, "report.png")}'
set title 'ours / anchor (above 1: better than the anchor)'
set style fill solid 0.8
set yrange [*:*] reverse
set xrange [0:*]
set ytics nomirror
set grid xtics
set arrow from 1, graph 0 to 1, graph 1 nohead dt 2
unset key
plot '{data}' using (0.5*$2):0:(0.5*$2):(0.4):yticlabels(1) with boxxyerror
""", text=True, check=True)
    print(f"chart: {os.path.join(out, 'report.png')}")
except (OSError, subprocess.CalledProcessError):
    print("chart: gnuplot not available")
print(f"report: {os.path.join(out, 'report.md')}")
PY
