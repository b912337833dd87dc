#!/usr/bin/env bash
# Times loftwing-cli verify of one generated site over one connection and over several, through
# the latency relay, and checks that every connection count finds the same.
#
# The site: BENCH_FILES files (default 2000) of 100-1000 bytes in BENCH_FOLDERS folders (default
# 200), two levels deep ("teil03/ordner041/datei01234.html"). It is uploaded straight to the
# server (pyftpdlib, tests/support/pyftpdlib_server.py), then the project is pointed at the relay
# on 127.0.0.2, which holds every byte back BENCH_DELAY_MS (default 10) in each direction: a
# round trip of 20 ms. Each connection count of BENCH_CONNECTIONS (default "1 4") runs
# BENCH_ROUNDS times (default 3); the table shows the median.
#
# Further environment: LOFTWING_CLI (a built loftwing-cli; default: a Release build in
# build-bench/), BENCH_DIR (work folder, default a new one below $TMPDIR or /tmp; removed at the
# end unless BENCH_KEEP=1).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
files="${BENCH_FILES:-2000}"
folders="${BENCH_FOLDERS:-200}"
delay_ms="${BENCH_DELAY_MS:-10}"
connection_counts="${BENCH_CONNECTIONS:-1 4}"
rounds="${BENCH_ROUNDS:-3}"

cli="${LOFTWING_CLI:-}"
if [[ -z "$cli" ]]; then
  build="$root/build-bench"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target loftwing-cli --parallel "$(nproc)" >/dev/null
  cli="$build/src/cli/loftwing-cli"
fi

work="${BENCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/loftwing-verify-bench.XXXXXX")}"
source "$root/bench/ftp-servers.sh"
cleanup() {
  stop_bench_servers
  [[ "${BENCH_KEEP:-0}" == 1 ]] || rm -rf "$work"
}
trap cleanup EXIT
served="$work/server"
mkdir -p "$served"

python3 - "$work/site" "$files" "$folders" <<'PY'
import os, random, sys
site, files, folders = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(7)
for i in range(files):
    f = i % folders
    folder = os.path.join(site, "teil%02d" % (f // 20), "ordner%03d" % f)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "datei%05d.html" % i), "wb") as out:
        out.write(rng.randbytes(rng.randint(100, 1000)))
PY

passive_first=41000
passive_last=41199
start_bench_server pyftpdlib "$served" "$passive_first" "$passive_last"
start_bench_relay "$delay_ms" "$passive_first" "$passive_last"

export LOFTWING_HOME="$work/home"
mkdir -p "$LOFTWING_HOME"
project=Pruefung
printf '%s\n' "$bench_password" | "$cli" new "$project" --root "$work/site" --host 127.0.0.1 --user "$bench_user" \
  --port "$bench_port" --type 1 --parallel 4 --password-stdin >/dev/null
"$cli" set "$project" transAscii= >/dev/null
"$cli" upload "$project" >"$work/upload.log" 2>&1 || { echo "upload: Exit $?, siehe $work/upload.log" >&2; exit 1; }
"$cli" set "$project" url="$bench_host" >/dev/null

now() { date +%s.%N; }
elapsed() { awk -v start="$1" -v end="$(now)" 'BEGIN { printf "%.3f", end - start }'; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "%.2f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf 'verify, %s Dateien in %s Ordnern, über %s mit %s ms Verzögerung je Richtung (Round Trip %s ms)\n' \
  "$files" "$folders" "$bench_host" "$delay_ms" "$((2 * delay_ms))"
printf '%-12s %10s   %s\n' Verbindungen Sekunden Runden
first_output=""
for connections in $connection_counts; do
  times=()
  for round in $(seq "$rounds"); do
    start=$(now)
    "$cli" verify "$project" --parallel "$connections" >"$work/verify-$connections-$round.out" 2>&1 || {
      echo "verify --parallel $connections: Exit $?, siehe $work/verify-$connections-$round.out" >&2
      exit 1
    }
    times+=("$(elapsed "$start")")
    output="$work/verify-$connections-$round.out"
    if [[ -z "$first_output" ]]; then
      first_output="$output"
    elif ! cmp -s "$first_output" "$output"; then
      echo "verify --parallel $connections fand anderes als $first_output: siehe $output" >&2
      exit 1
    fi
  done
  printf '%-12s %10s   %s\n' "$connections" "$(median "${times[@]}")" "${times[*]}"
done
tail -n 1 "$first_output"
