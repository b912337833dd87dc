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
server_pid=""
relay_pid=""
cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true
  [[ -n "$relay_pid" ]] && kill "$relay_pid" 2>/dev/null || true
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

port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
user=bench
if [[ "$server" == vsftpd ]]; then
  # Anonymous uploads: vsftpd wants a root its unprivileged user cannot write to, with the
  # writable folder below it.
  [[ $(id -u) == 0 ]] || { echo "vsftpd needs root here" >&2; exit 2; }
  user=anonymous
  mkdir -p "$work/empty"
  chmod 755 "$work" "$served"
  cat >"$work/vsftpd.conf" <<CONF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$port
background=NO
anonymous_enable=YES
no_anon_password=YES
local_enable=NO
anon_root=$served
write_enable=YES
anon_upload_enable=YES
anon_mkdir_write_enable=YES
anon_other_write_enable=YES
secure_chroot_dir=$work/empty
seccomp_sandbox=NO
isolate=NO
isolate_network=NO
pasv_enable=YES
pasv_address=127.0.0.1
xferlog_enable=NO
CONF
  # The relay needs the passive ports in a range it covers; without it vsftpd takes any port, as
  # 200 ports run out in a fast run (closed connections keep theirs for a while).
  [[ "$delay_ms" != 0 ]] && printf 'pasv_min_port=40200\npasv_max_port=40399\n' >>"$work/vsftpd.conf"
  vsftpd "$work/vsftpd.conf" >"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
else
  /usr/bin/python3 "$root/tests/support/pyftpdlib_server.py" --port "$port" --root "$served" \
    --user bench --password geheim --quiet >"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do grep -q listening "$work/server.log" && break; sleep 0.1; done
fi

host=127.0.0.1
if [[ "$delay_ms" != 0 ]]; then
  [[ "$server" == vsftpd ]] || { echo "BENCH_DELAY_MS needs BENCH_SERVER=vsftpd" >&2; exit 2; }
  host=127.0.0.2
  python3 "$root/bench/latency-relay.py" --listen "$host" --target 127.0.0.1 --delay-ms "$delay_ms" \
    --ports "$port,40200-40399" >"$work/relay.log" 2>&1 &
  relay_pid=$!
  for _ in $(seq 100); do grep -q relaying "$work/relay.log" && break; sleep 0.1; done
fi

now() { date +%s.%N; }
walls=()
cpus=()
for run in $(seq "$runs"); do
  rm -rf "$served/site" "$work/home"
  mkdir -p "$served/site" "$work/home"
  [[ "$server" == vsftpd ]] && chmod 777 "$served/site"
  export LOFTWING_HOME="$work/home"
  printf 'geheim\n' | "$cli" new bench --root "$tree" --host "$host" --user "$user" --port "$port" \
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
