#!/usr/bin/env bash
# Times loftwing-cli's first upload of a generated site of small files (1-20 KiB, 20 per folder)
# to a local server on 127.0.0.1 (pyftpdlib, or with BENCH_SERVER=vsftpd, as root, vsftpd): a
# fresh project and an empty server folder for every run, so that
# each run sends every file and makes every folder. Prints the wall time and the CPU time of
# loftwing-cli for each run and their medians. The CPU time is the program's own work; the wall
# time also holds the server's, which for pyftpdlib is most of it; vsftpd is many times faster.
#
# Usage: bench/first-upload.sh [LOFTWING_CLI] (default: build/src/cli/loftwing-cli)
# Environment: BENCH_SMALL (files, default 2000), BENCH_RUNS (default 3), BENCH_DIR (work folder,
# removed at the end unless BENCH_KEEP=1), BENCH_PROFILE=callgrind (runs the last upload under
# valgrind --tool=callgrind and leaves callgrind.out in the work folder, which is then kept;
# BENCH_PROFILE=perf does the same with perf record and perf.data, which also shows the time spent
# waiting on sockets). BENCH_DELAY_MS=10 (with vsftpd) puts bench/latency-relay.py between
# loftwing and the server, 10 ms each way: a 20 ms round trip; wall time per file divided by the
# round trip gives the round trips per file.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cli="$(realpath "${1:-$root/build/src/cli/loftwing-cli}")"
small="${BENCH_SMALL:-2000}"
runs="${BENCH_RUNS:-3}"
profile="${BENCH_PROFILE:-}"
server="${BENCH_SERVER:-pyftpdlib}"
delay_ms="${BENCH_DELAY_MS:-0}"
[[ -x "$cli" ]] || { echo "loftwing-cli not found: $cli" >&2; exit 2; }

work="${BENCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/loftwing-first-upload.XXXXXX")}"
[[ -n "$profile" ]] && BENCH_KEEP=1
source "$root/bench/ftp-servers.sh"
cleanup() {
  stop_bench_servers
  [[ "${BENCH_KEEP:-0}" == 1 ]] || rm -rf "$work"
}
trap cleanup EXIT
tree="$work/site"
served="$work/server"
mkdir -p "$tree" "$served"

python3 - "$tree" "$small" <<'PY'
import os, random, sys
tree, small = sys.argv[1], int(sys.argv[2])
rng = random.Random(7)
for i in range(small):
    folder = os.path.join(tree, "ordner%03d" % (i // 20))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "datei%04d.html" % i), "wb") as f:
        f.write(rng.randbytes(rng.randint(1024, 20 * 1024)))
PY

if [[ "$delay_ms" != 0 ]]; then
  [[ "$server" == vsftpd ]] || { echo "BENCH_DELAY_MS needs BENCH_SERVER=vsftpd" >&2; exit 2; }
  start_bench_server "$server" "$served" 40200 40399
  start_bench_relay "$delay_ms" 40200 40399
else
  start_bench_server "$server" "$served" "" ""
fi
port=$bench_port
user=$bench_user
host=$bench_host

now() { date +%s.%N; }
walls=()
cpus=()
for run in $(seq "$runs"); do
  rm -rf "$served/site" "$work/home"
  mkdir -p "$served/site" "$work/home"
  [[ "$server" == vsftpd ]] && chmod 777 "$served/site"
  export LOFTWING_HOME="$work/home"
  printf '%s\n' "$bench_password" | "$cli" new bench --root "$tree" --host "$host" --user "$user" --port "$port" \
    --type 1 --dir /site --password-stdin >/dev/null
  "$cli" set bench transAscii= >/dev/null
  command=("$cli" upload bench)
  if [[ "$profile" == callgrind && "$run" == "$runs" ]]; then
    command=(valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "${command[@]}")
  elif [[ "$profile" == perf && "$run" == "$runs" ]]; then
    command=(perf record -q -F 2000 -g -o "$work/perf.data" "${command[@]}")
  fi
  start=$(now)
  /usr/bin/time -f '%U %S' -o "$work/cpu.txt" "${command[@]}" >"$work/upload-$run.log" 2>&1 ||
    { echo "upload failed, see $work/upload-$run.log" >&2; BENCH_KEEP=1; exit 1; }
  wall=$(awk -v s="$start" -v e="$(now)" 'BEGIN { printf "%.3f", e - s }')
  cpu=$(awk '{ printf "%.3f", $1 + $2 }' "$work/cpu.txt")
  split=$(awk '{ printf "user %.2f, sys %.2f", $1, $2 }' "$work/cpu.txt")
  sent=$(find "$served/site" -type f | wc -l)
  echo "run $run: wall ${wall} s, loftwing-cli CPU ${cpu} s (${split}), files on the server: $sent"
  walls+=("$wall")
  cpus+=("$cpu")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
echo "median of $runs: wall $(median "${walls[@]}") s, loftwing-cli CPU $(median "${cpus[@]}") s ($small files)"
[[ -n "$profile" ]] && echo "profile: $work/$([[ "$profile" == perf ]] && echo perf.data || echo callgrind.out)"
exit 0
