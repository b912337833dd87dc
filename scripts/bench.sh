#!/usr/bin/env bash
# Builds the benchmarks as a Release build in build-bench/, runs them and prints every figure
# against its budget, with the ratios of the search and the change check to find with stat (a
# ratio above 1 misses its budget as well). Installs nothing (scripts/install-deps.sh
# does). Exits with 3 when a figure misses its budget.
#
# LOFTWING_BENCH_FILTER picks the benchmarks (a regular expression, "." for all); the default is
# the file list's. Further arguments go to the benchmark program (--benchmark_repetitions=3, ...).
# The test tree (100,000 small files) goes to $TMPDIR, else /tmp.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"
filter="${LOFTWING_BENCH_FILTER:-^BM_(LoadList|SaveList|NewFileSearch|ChangeCheck|SortList|ListMemory|ListStream|ListingParser)}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DLOFTWING_BUILD_BENCHMARKS=ON -DLOFTWING_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target loftwing_benchmarks --parallel "$(nproc)"

results="$build/benchmark-results.json"
"$build/bench/loftwing_benchmarks" --benchmark_filter="$filter" \
  --benchmark_out="$results" --benchmark_out_format=json "$@"

echo
echo "Load average after the run: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
python3 - "$results" <<'PY'
import json
import re
import sys

with open(sys.argv[1], encoding="utf-8") as f:
    runs = json.load(f)["benchmarks"]

# What each share is a share of.
budgets = {
    "BM_LoadList": "load 0.5 s",
    "BM_SaveList": "save 1 s",
    "BM_NewFileSearch": "search 1 s",
    "BM_ChangeCheck": "check 1 s",
    "BM_SortList/by_name": "sort 0.2 s",
    "BM_SortList/by_modified": "sort 0.2 s",
    "BM_ListMemory": "40/45 MB",
    "BM_ListStreamWrite": "0.2 s",
    "BM_ListStreamRead": "0.2 s",
    "BM_ListingParserUnix": "1.5e6 lines/s",
    "BM_ListingParserDos": "1.5e6 lines/s",
    "BM_ListingParserMachine": "1.5e6 lines/s",
}
# Benchmarks that must be no slower than find asking every file's size and time.
at_most_find_stat = ("BM_NewFileSearch", "BM_ChangeCheck")
ratios = ("lines_per_second", "per_find", "per_find_cpu", "per_find_stat", "find_ms", "find_stat_ms", "rss_growth_MB", "rss_kept_MB", "rss_peak_MB", "digests_kept_MB", "digests")


def shown(value):
    return f"{value:6.3f}" if value is not None else "     -"


missed = []
print()
print(f"{'benchmark':24} {'time/run':>11} {'budget':>14} {'share':>6} {'cpu':>6}  ratios")
for run in runs:
    if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
        continue
    name = re.sub(r"/(iterations:\d+|real_time)", "", run["run_name"])
    if run.get("error_occurred"):
        print(f"{name:24} FAILED: {run.get('error_message', '')}")
        missed.append(name)
        continue
    share = run.get("budget_share")
    cpu = run.get("cpu_share")
    extras = " ".join(f"{key}={run[key]:.3g}" for key in ratios if key in run)
    verdict = ""
    if share is not None and share > 1.0:
        missed.append(name)
        verdict = "  MISSED" if cpu is None or cpu > 1.0 else "  MISSED in wall time only (busy machine?)"
    if name in at_most_find_stat and run.get("per_find_stat", 0.0) > 1.0:
        if name not in missed:
            missed.append(name)
        verdict += f"  MISSED: {run['per_find_stat']:.2f}x of find with stat (budget 1.0x)"
    print(f"{name:24} {run['real_time']:8.1f} {run['time_unit']:2} {budgets.get(name, '-'):>14} "
          f"{shown(share)} {shown(cpu)}  {extras}{verdict}")
print()
if missed:
    print("Missed: " + ", ".join(missed))
    sys.exit(3)
print("Every figure within its budget.")
PY
