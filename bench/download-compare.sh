#!/usr/bin/env bash
# Times a recursive download of a generated site of small files (1-20 KiB, 20 per folder) from a
# local server on 127.0.0.1: loftwing-cli get beside lftp mirror (one connection each), in the same
# run against the same server, into an empty folder each time. Every download is compared byte for
# byte with the site. Also times loftwing-cli ls of one server folder holding BENCH_WIDE files.
# Prints each run and the medians.
#
# Usage: bench/download-compare.sh [LOFTWING_CLI] (default: build/src/cli/loftwing-cli)
# Environment: BENCH_SMALL (files, default 2000), BENCH_WIDE (files in the wide folder, default
# 10000), BENCH_RUNS (default 3), BENCH_SERVER=pyftpdlib (default) or vsftpd (as root).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cli="$(realpath "${1:-$root/build/src/cli/loftwing-cli}")"
small="${BENCH_SMALL:-2000}"
wide="${BENCH_WIDE:-10000}"
runs="${BENCH_RUNS:-3}"
server="${BENCH_SERVER:-pyftpdlib}"
[[ -x "$cli" ]] || { echo "loftwing-cli not found: $cli" >&2; exit 2; }
command -v lftp >/dev/null || { echo "lftp is not installed" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/loftwing-download-compare.XXXXXX")"
source "$root/bench/ftp-servers.sh"
cleanup() {
  stop_bench_servers
  rm -rf "$work"
}
trap cleanup EXIT
served="$work/server"
mkdir -p "$served/site" "$served/wide"

python3 - "$served" "$small" "$wide" <<'PY'
import os, random, sys
served, small, wide = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(11)
for i in range(small):
    folder = os.path.join(served, "site", "ordner %03d" % (i // 20))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "datei%04d.html" % i), "wb") as f:
        f.write(rng.randbytes(rng.randint(1024, 20 * 1024)))
for i in range(wide):
    open(os.path.join(served, "wide", "f%05d.txt" % i), "wb").close()
PY

start_bench_server "$server" "$served" "" ""
port=$bench_port
user=$bench_user
password=$bench_password

export LOFTWING_HOME="$work/home"
mkdir -p "$work/home" "$work/local"
printf '%s\n' "$password" | "$cli" new bench --root "$work/local" --host 127.0.0.1 --user "$user" \
  --port "$port" --type 1 --dir / --password-stdin >/dev/null

now() { date +%s.%N; }
# Runs a command and prints its wall time in seconds; the command's output goes to $work/last.log.
timed() {
  local start
  start=$(now)
  "$@" >"$work/last.log" 2>&1 || { echo "failed: $*" >&2; cat "$work/last.log" >&2; exit 1; }
  awk -v s="$start" -v e="$(now)" 'BEGIN { printf "%.3f", e - s }'
}
same_tree() { diff -r "$served/site" "$1" >/dev/null || { echo "download differs: $1" >&2; exit 1; }; }
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

ours=()
theirs=()
listings=()
for run in $(seq "$runs"); do
  rm -rf "$work/ours" "$work/theirs"
  mkdir -p "$work/ours" "$work/theirs"
  t=$(timed "$cli" get bench /site "$work/ours")
  same_tree "$work/ours/site"
  ours+=("$t")
  t2=$(timed lftp -u "$user,$password" -p "$port" \
    -e "set ftp:passive-mode on; set xfer:clobber on; mirror --parallel=1 /site $work/theirs/site; quit" 127.0.0.1)
  same_tree "$work/theirs/site"
  theirs+=("$t2")
  t3=$(timed "$cli" ls bench /wide)
  lines=$(wc -l <"$work/last.log")
  [[ "$lines" -ge "$wide" ]] || { echo "ls showed $lines lines, expected $wide" >&2; exit 1; }
  listings+=("$t3")
  echo "run $run: loftwing-cli get ${t} s, lftp mirror ${t2} s, loftwing-cli ls of $wide files ${t3} s"
done
m1=$(median "${ours[@]}")
m2=$(median "${theirs[@]}")
echo "median of $runs ($small files, $server): loftwing-cli get $m1 s, lftp mirror $m2 s," \
  "ratio $(awk -v a="$m1" -v b="$m2" 'BEGIN { printf "%.2f", a / b }');" \
  "loftwing-cli ls $(median "${listings[@]}") s"
