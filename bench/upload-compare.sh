#!/usr/bin/env bash
# Uploads the same generated site with loftwing-cli, with lftp (mirror -R) and with one curl
# process (all files in one call, so it keeps its connection) to the same FTP server on
# 127.0.0.1, first the whole tree and then an update after changes, and prints the times and
# loftwing's ratio to each peer.
#
# Server: pure-ftpd (installed, or unpacked from its Debian package) when the script runs as
# root (the figures of DESIGN.md were taken with it), else pyftpdlib. Each tool gets its own folder on the server.
#
# Environment: LOFTWING_CLI (a built loftwing-cli; default: a Release build in build-bench/),
# BENCH_SMALL (number of small files, default 2000), BENCH_LARGE_MB (size of each of the three
# large files, default 64), BENCH_SERVER (pure-ftpd or pyftpdlib), BENCH_DIR (work folder,
# default a new one below $TMPDIR or /tmp; removed at the end unless BENCH_KEEP=1),
# BENCH_DELAY_MS (default 0: when set, every tool talks to the server through
# bench/latency-relay.py on 127.0.0.2, which holds the bytes back that long each way, so a round
# trip takes twice as long; needs pure-ftpd, whose passive ports can be limited to a range the
# relay covers).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
small="${BENCH_SMALL:-2000}"
large_mb="${BENCH_LARGE_MB:-64}"
delay_ms="${BENCH_DELAY_MS:-0}"

for tool in lftp curl python3; do
  command -v "$tool" >/dev/null || { echo "$tool fehlt (scripts/install-deps.sh installiert es)" >&2; exit 2; }
done

cli="${LOFTWING_CLI:-}"
if [[ -z "$cli" ]]; then
  build="$root/build-bench"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target loftwing-cli --parallel "$(nproc)" >/dev/null
  cli="$build/src/cli/loftwing-cli"
fi

work="${BENCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/loftwing-upload-bench.XXXXXX")}"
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

echo "Erzeuge $small kleine Dateien (1-20 KiB) in $((small / 20)) Ordnern und 3 große Dateien zu $large_mb MiB ..."
python3 - "$tree" "$small" "$large_mb" <<'PY'
import os, random, sys
tree, small, large_mb = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(7)
for i in range(small):
    folder = os.path.join(tree, "ordner%03d" % (i // 20))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "datei%04d.html" % i), "wb") as f:
        f.write(rng.randbytes(rng.randint(1024, 20 * 1024)))
os.makedirs(os.path.join(tree, "gross"), exist_ok=True)
for i in range(3):
    with open(os.path.join(tree, "gross", "film%d.bin" % i), "wb") as f:
        for _ in range(large_mb):
            f.write(rng.randbytes(1024 * 1024))
PY

port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
user=bench
password=geheim
# Debian lets only one FTP server package be installed, and the tests need vsftpd; so pure-ftpd
# is unpacked into the bench build folder instead of installed, unless it is installed already.
find_pure_ftpd() {
  if command -v pure-ftpd >/dev/null && command -v pure-pw >/dev/null; then
    pure_ftpd=pure-ftpd
    pure_pw=pure-pw
    return 0
  fi
  local unpacked="$root/build-bench/pure-ftpd"
  if [[ ! -x "$unpacked/usr/sbin/pure-ftpd" ]]; then
    mkdir -p "$unpacked"
    (cd "$unpacked" && apt-get download pure-ftpd >/dev/null 2>&1 && dpkg -x pure-ftpd_*.deb .) || return 1
  fi
  pure_ftpd="$unpacked/usr/sbin/pure-ftpd"
  pure_pw="$unpacked/usr/bin/pure-pw"
}
server="${BENCH_SERVER:-}"
if [[ -z "$server" ]]; then
  if [[ $(id -u) == 0 ]] && find_pure_ftpd; then
    server=pure-ftpd
  else
    server=pyftpdlib
  fi
elif [[ "$server" == pure-ftpd ]]; then
  find_pure_ftpd || { echo "pure-ftpd is neither installed nor unpackable" >&2; exit 1; }
fi
passive_ports=40000:49999
if [[ "$delay_ms" != 0 ]]; then
  [[ "$server" == pure-ftpd ]] || { echo "BENCH_DELAY_MS needs pure-ftpd (as root)" >&2; exit 2; }
  passive_ports=40000:40199
fi
if [[ "$server" == pure-ftpd ]]; then
  # A virtual user mapped to "nobody", who owns the served folder.
  chown 65534:65534 "$served"
  chmod 755 "$work"
  printf '%s\n%s\n' "$password" "$password" |
    "$pure_pw" useradd "$user" -u 65534 -g 65534 -d "$served" -f "$work/pureftpd.passwd" -F "$work/pureftpd.pdb" -m >/dev/null
  "$pure_ftpd" -S "127.0.0.1,$port" -l "puredb:$work/pureftpd.pdb" -E -H -A -p "$passive_ports" >"$work/server.log" 2>&1 &
  server_pid=$!
else
  /usr/bin/python3 "$root/tests/support/pyftpdlib_server.py" --port "$port" --root "$served" \
    --user "$user" --password "$password" --quiet >"$work/server.log" 2>&1 &
  server_pid=$!
fi
host=127.0.0.1
if [[ "$delay_ms" != 0 ]]; then
  host=127.0.0.2
  python3 "$root/bench/latency-relay.py" --listen "$host" --target 127.0.0.1 --delay-ms "$delay_ms" \
    --ports "$port,${passive_ports/:/-}" >"$work/relay.log" 2>&1 &
  relay_pid=$!
  for _ in $(seq 100); do grep -q relaying "$work/relay.log" && break; sleep 0.1; done
fi
for _ in $(seq 50); do
  curl -s --ftp-skip-pasv-ip "ftp://$user:$password@$host:$port/" >/dev/null && break
  sleep 0.1
done
curl -s -Q "MKD /loftwing" -Q "MKD /lftp" -Q "MKD /curl" "ftp://$user:$password@127.0.0.1:$port/" >/dev/null

export LOFTWING_HOME="$work/home"
mkdir -p "$LOFTWING_HOME"
printf '%s\n' "$password" | "$cli" new bench --root "$tree" --host "$host" --user "$user" --port "$port" \
  --type 1 --dir /loftwing --password-stdin >/dev/null
"$cli" set bench transAscii= >/dev/null

now() { date +%s.%N; }
elapsed() { awk -v start="$1" -v end="$(now)" 'BEGIN { printf "%.3f", end - start }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
declare -A seconds

run_loftwing() {
  local start; start=$(now)
  "$cli" upload bench >"$work/loftwing-$1.log" 2>&1 || { echo "loftwing-cli: Exit $?, siehe $work/loftwing-$1.log" >&2; }
  seconds[loftwing-$1]=$(elapsed "$start")
}
run_lftp() {
  local start; start=$(now)
  lftp -u "$user,$password" -p "$port" "$host" -e "set ftp:passive-mode on; set ftp:ignore-pasv-address on; mirror -R --delete --no-perms --no-umask $tree /lftp; quit" \
    >"$work/lftp-$1.log" 2>&1
  seconds[lftp-$1]=$(elapsed "$start")
}
# One curl process for the whole list, so that it keeps its connection; the list is every file
# for the first upload and the changed ones (plus DELE of the removed ones) for the update.
run_curl() {
  local list="$2" config="$work/curl-$1.config" start
  : >"$config"
  while IFS= read -r file; do
    printf 'upload-file = "%s"\nurl = "ftp://%s:%s/curl/%s"\n' "$tree/$file" "$host" "$port" "$file" >>"$config"
  done <"$list"
  start=$(now)
  curl -s --ftp-create-dirs --ftp-skip-pasv-ip -u "$user:$password" -K "$config" >"$work/curl-$1.log" 2>&1
  if [[ -s "$work/removed.txt" && "$1" == update ]]; then
    local quotes=()
    while IFS= read -r file; do quotes+=(-Q "DELE /curl/$file"); done <"$work/removed.txt"
    curl -s --ftp-skip-pasv-ip -u "$user:$password" "${quotes[@]}" "ftp://$host:$port/" >/dev/null
  fi
  seconds[curl-$1]=$(elapsed "$start")
}

(cd "$tree" && find . -type f | sed 's|^\./||' | sort) >"$work/all.txt"
sync
relay_text=""
[[ "$delay_ms" != 0 ]] && relay_text=", über $host mit $delay_ms ms Verzögerung je Richtung"
echo "Erster Upload ($server auf 127.0.0.1:$port$relay_text) ..."
run_loftwing first
run_lftp first
run_curl first "$work/all.txt"

echo "Änderungen: 100 Dateien geändert, 20 neu, 20 gelöscht, eine große Datei neu geschrieben ..."
sleep 2 # the list's times have a resolution of 2 seconds
marker="$work/marker"
touch "$marker"
sleep 1
python3 - "$tree" "$work/removed.txt" <<'PY'
import os, random, sys
tree, removed = sys.argv[1], sys.argv[2]
rng = random.Random(11)
files = sorted(os.path.join(d, f)[len(tree) + 1:] for d, _, fs in os.walk(tree) for f in fs if f.endswith(".html"))
for name in files[0:4000:20][:200]:
    with open(os.path.join(tree, name), "ab") as f:
        f.write(b"<!-- geaendert -->\n")
gone = files[1:4000:97][:20]
for name in gone:
    os.remove(os.path.join(tree, name))
with open(removed, "w") as f:
    f.write("".join(n + "\n" for n in gone))
os.makedirs(os.path.join(tree, "neu"), exist_ok=True)
for i in range(20):
    with open(os.path.join(tree, "neu", "neu%02d.html" % i), "wb") as f:
        f.write(rng.randbytes(4096))
with open(os.path.join(tree, "gross", "film0.bin"), "r+b") as f:
    f.write(rng.randbytes(4096))
PY
(cd "$tree" && find . -type f -newer "$marker" | sed 's|^\./||' | sort) >"$work/changed.txt"
sync
echo "Aktualisierung ..."
run_loftwing update
run_lftp update
run_curl update "$work/changed.txt"

# Every tool's folder must equal the tree.
check() {
  if diff -rq "$tree" "$served/$1" >/dev/null; then echo "gleich"; else echo "VERSCHIEDEN"; fi
}
sent_update=$(grep -c '> STOR ' "$work/loftwing-update.log" || true)
deleted_update=$(grep -c '> DELE ' "$work/loftwing-update.log" || true)

echo
printf '%-10s %12s %12s   %s\n' "Werkzeug" "Erster (s)" "Update (s)" "Server-Ordner"
for tool in loftwing lftp curl; do
  printf '%-10s %12.2f %12.2f   %s\n' "$tool" "${seconds[$tool-first]}" "${seconds[$tool-update]}" "$(check "$tool")"
done
echo
echo "loftwing-cli im Update: $sent_update Dateien gesendet, $deleted_update gelöscht ($(wc -l <"$work/changed.txt") geändert oder neu, 20 gelöscht)"
for peer in lftp curl; do
  printf 'Verhältnis loftwing/%-5s  erster Upload %.2f   Update %.2f   (unter 1: loftwing schneller)\n' "$peer" \
    "$(ratio "${seconds[loftwing-first]}" "${seconds[$peer-first]}")" \
    "$(ratio "${seconds[loftwing-update]}" "${seconds[$peer-update]}")"
done
echo "Last: $(cut -d' ' -f1-3 /proc/loadavg) auf $(nproc) Kernen"
