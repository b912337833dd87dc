#!/usr/bin/env bash
# Uploads the same generated sites with loftwing-cli (one and four connections), sitecopy, lftp
# (mirror -R, one and four connections) and curl (one process for all files, and four processes
# side by side) to the same FTP server in one run, checks every tool's server folder byte for byte
# against the site, and prints the times and loftwing's ratios to its peers.
#
# Scenarios (BENCH_SCENARIOS, default "small large"; "large" is left out behind the relay):
#   small  a site of BENCH_SMALL files (default 2000) of 1-20 KiB in 100 folders: the first
#          upload, then an update after 20 changed, 10 new and 10 deleted files
#   large  BENCH_LARGE_COUNT files (default 16) of BENCH_LARGE_MB MiB (default 32): the first
#          upload; throughput counted from each command's start to its end
#
# The first upload runs BENCH_ROUNDS times (default 5 for "large", 1 for "small"), each time
# into an empty server folder and with a new loftwing project, the tools' order turned by one
# each round: on a shared machine the tool that runs right after another one's half a gigabyte
# is measurably slower. The tables show the median of the rounds.
#
# Server (BENCH_SERVER): vsftpd (anonymous uploads) when the script runs as root, else pyftpdlib
# (tests/support/pyftpdlib_server.py). Each tool gets its own folder on the server.
#
# A distant server: BENCH_DELAY_MS (default 0) holds every byte back that long in each direction
# through bench/latency-relay.py on 127.0.0.2, so a round trip takes twice as long
# (BENCH_DELAY_MS=10 is a server 20 ms away). The server's passive ports are then limited to a
# range the relay covers.
#
# Further environment: LOFTWING_CLI (a built loftwing-cli; default: a Release build in
# build-bench/), BENCH_TOOLS (default "loftwing-1 loftwing-4 lftp lftp-4 curl curl-4"),
# BENCH_DIR (work folder, default a new one below $TMPDIR or /tmp; removed at the end unless
# BENCH_KEEP=1).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
small="${BENCH_SMALL:-2000}"
large_count="${BENCH_LARGE_COUNT:-16}"
large_mb="${BENCH_LARGE_MB:-32}"
delay_ms="${BENCH_DELAY_MS:-0}"
tools="${BENCH_TOOLS:-loftwing-1 loftwing-4 sitecopy lftp lftp-4 curl curl-4}"
if [[ "$delay_ms" != 0 ]]; then
  scenarios="${BENCH_SCENARIOS:-small}"
else
  scenarios="${BENCH_SCENARIOS:-small large}"
fi

for tool in sitecopy lftp curl python3; do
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
source "$root/bench/ftp-servers.sh"
cleanup() {
  stop_bench_servers
  [[ "${BENCH_KEEP:-0}" == 1 ]] || rm -rf "$work"
}
trap cleanup EXIT
served="$work/server"
mkdir -p "$served"
chmod 755 "$work" "$served"

# The sites: small files in "small", large ones in "large".
python3 - "$work" "$small" "$large_count" "$large_mb" "$scenarios" <<'PY'
import os, random, sys
work, small, large_count, large_mb, scenarios = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5].split()
rng = random.Random(7)
if "small" in scenarios:
    for i in range(small):
        folder = os.path.join(work, "small", "ordner%03d" % (i // 20))
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "datei%04d.html" % i), "wb") as f:
            f.write(rng.randbytes(rng.randint(1024, 20 * 1024)))
if "large" in scenarios:
    os.makedirs(os.path.join(work, "large"), exist_ok=True)
    chunk = rng.randbytes(1024 * 1024)
    for i in range(large_count):
        with open(os.path.join(work, "large", "film%02d.bin" % i), "wb") as f:
            for m in range(large_mb):
                f.write(bytes([i, m % 256]) + chunk[2:])
PY

# Only the relay needs the passive ports in a range; without it the server takes any port, as
# a range of 200 runs out when several runs of thousands of files leave their ports waiting.
passive_first=""
passive_last=""
[[ "$delay_ms" != 0 ]] && { passive_first=41000; passive_last=41199; }
server="${BENCH_SERVER:-}"
[[ -n "$server" ]] || { [[ $(id -u) == 0 ]] && command -v vsftpd >/dev/null && server=vsftpd || server=pyftpdlib; }
start_bench_server "$server" "$served" "$passive_first" "$passive_last"
[[ "$delay_ms" != 0 ]] && start_bench_relay "$delay_ms" "$passive_first" "$passive_last"
port=$bench_port
user=$bench_user
password=$bench_password
host=$bench_host
for _ in $(seq 50); do
  curl -s --ftp-skip-pasv-ip "ftp://$user:$password@127.0.0.1:$port/" >/dev/null && break
  sleep 0.1
done

export LOFTWING_HOME="$work/home"
mkdir -p "$LOFTWING_HOME"
now() { date +%s.%N; }
elapsed() { awk -v start="$1" -v end="$(now)" 'BEGIN { printf "%.3f", end - start }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
# The median of the ratios round by round: two tools of the same round ran side by side, so this
# holds better than the ratio of the medians when the machine's speed drifts between rounds.
paired_ratio() { # key_a key_b
  paste -d' ' <(printf '%s\n' ${rounds_of[$1]}) <(printf '%s\n' ${rounds_of[$2]}) |
    awk '$2 > 0 { print $1 / $2 }' | sort -n |
    awk '{ v[NR] = $1 } END { if (NR) printf "%.2f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
declare -A seconds
declare -A rounds_of
# Keeps a time; the table shows the median of all times kept for the same tool and step.
record() { # key seconds
  rounds_of[$1]="${rounds_of[$1]:-} $2"
  seconds[$1]=$(printf '%s\n' ${rounds_of[$1]} | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
}

# The server folder of a tool in a scenario, made writable for the anonymous vsftpd user.
folder_of() { echo "$1-$2"; }
prepare_folder() {
  rm -rf "${served:?}/$1"
  mkdir -p "$served/$1"
  chmod 777 "$served/$1"
}

# loftwing-cli: one project per scenario and connection count, its list kept between the first
# upload and the update.
run_loftwing() { # scenario step connections
  local scenario="$1" step="$2" connections="$3" project="$1$3-${round:-1}" folder start
  folder=$(folder_of "loftwing-$connections" "$scenario")
  if [[ "$step" == first ]]; then
    prepare_folder "$folder"
    printf '%s\n' "$password" | "$cli" new "$project" --root "$work/$scenario" --host "$host" --user "$user" \
      --port "$port" --type 1 --dir "/$folder" --parallel "$connections" --password-stdin >/dev/null
    "$cli" set "$project" transAscii= >/dev/null
  fi
  start=$(now)
  "$cli" upload "$project" --verbose >"$work/loftwing-$connections-$scenario-$step.log" 2>&1 ||
    echo "loftwing-cli: Exit $?, siehe $work/loftwing-$connections-$scenario-$step.log" >&2
  record "loftwing-$connections-$scenario-$step" "$(elapsed "$start")"
}
# sitecopy: one site per scenario and round, its state kept between the first upload and the
# update.
run_sitecopy() { # scenario step
  local scenario="$1" step="$2" folder start site="$1-${round:-1}"
  folder=$(folder_of sitecopy "$scenario")
  mkdir -p "$work/sitecopy-state"
  chmod 700 "$work/sitecopy-state"
  if [[ "$step" == first ]]; then
    prepare_folder "$folder"
    cat >>"$work/sitecopyrc" <<RC
site $site
  server $host
  port $port
  username $user
  password $password
  local $work/$scenario
  remote /$folder
RC
    chmod 600 "$work/sitecopyrc"
    sitecopy -r "$work/sitecopyrc" -p "$work/sitecopy-state" --init "$site" >/dev/null 2>&1
  fi
  start=$(now)
  sitecopy -r "$work/sitecopyrc" -p "$work/sitecopy-state" --update "$site" >"$work/sitecopy-$scenario-$step.log" 2>&1 ||
    echo "sitecopy: Exit $?, siehe $work/sitecopy-$scenario-$step.log" >&2
  record "sitecopy-$scenario-$step" "$(elapsed "$start")"
}
run_lftp() { # scenario step connections
  local scenario="$1" step="$2" connections="$3" name folder start
  name=lftp; [[ "$connections" == 1 ]] || name="lftp-$connections"
  folder=$(folder_of "$name" "$scenario")
  [[ "$step" == first ]] && prepare_folder "$folder"
  start=$(now)
  lftp -u "$user,$password" -p "$port" "$host" -e "set ftp:passive-mode on; set ftp:ignore-pasv-address on; set net:max-retries 2; mirror -R --parallel=$connections --delete --no-perms --no-umask $work/$scenario /$folder; quit" \
    >"$work/$name-$scenario-$step.log" 2>&1 || echo "lftp: Exit $?, siehe $work/$name-$scenario-$step.log" >&2
  record "$name-$scenario-$step" "$(elapsed "$start")"
}
# curl: the list split into `connections` parts, one curl process for each part so that it keeps
# its connection; then DELE of the removed files.
run_curl() { # scenario step connections list
  local scenario="$1" step="$2" connections="$3" list="$4" name folder start part pids=()
  name=curl; [[ "$connections" == 1 ]] || name="curl-$connections"
  folder=$(folder_of "$name" "$scenario")
  [[ "$step" == first ]] && prepare_folder "$folder"
  for part in $(seq 0 $((connections - 1))); do
    : >"$work/$name-$part.config"
  done
  awk -v parts="$connections" -v out="$work/$name" -v tree="$work/$scenario" -v url="ftp://$host:$port/$folder" \
    '{ printf "upload-file = \"%s/%s\"\nurl = \"%s/%s\"\n", tree, $0, url, $0 >> (out "-" (NR % parts) ".config") }' "$list"
  start=$(now)
  for part in $(seq 0 $((connections - 1))); do
    # Without --happy-eyeballs-timeout-ms 0, curl 7.88 waits a second before many of its data
    # connections to a server on 127.0.0.1.
    curl -s --ftp-create-dirs --ftp-skip-pasv-ip --happy-eyeballs-timeout-ms 0 -u "$user:$password" \
      -K "$work/$name-$part.config" \
      >"$work/$name-$scenario-$step-$part.log" 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || echo "curl: Exit $?" >&2; done
  if [[ "$step" == update && -s "$work/removed.txt" ]]; then
    local quotes=()
    while IFS= read -r file; do quotes+=(-Q "DELE /$folder/$file"); done <"$work/removed.txt"
    curl -s --ftp-skip-pasv-ip --happy-eyeballs-timeout-ms 0 -u "$user:$password" "${quotes[@]}" "ftp://$host:$port/" >/dev/null
  fi
  record "$name-$scenario-$step" "$(elapsed "$start")"
}
run_tool() { # tool scenario step list
  case "$1" in
    loftwing-*) run_loftwing "$2" "$3" "${1#loftwing-}" ;;
    sitecopy) run_sitecopy "$2" "$3" ;;
    lftp) run_lftp "$2" "$3" 1 ;;
    lftp-*) run_lftp "$2" "$3" "${1#lftp-}" ;;
    curl) run_curl "$2" "$3" 1 "$4" ;;
    curl-*) run_curl "$2" "$3" "${1#curl-}" "$4" ;;
  esac
}
same_as_site() { # tool scenario
  if diff -rq "$work/$2" "$served/$(folder_of "$1" "$2")" >/dev/null 2>&1; then echo "gleich"; else echo "VERSCHIEDEN"; fi
}

relay_text=""
[[ "$delay_ms" != 0 ]] && relay_text=", über $host mit $delay_ms ms Verzögerung je Richtung (Round Trip $((2 * delay_ms)) ms)"
echo "Server: $server auf 127.0.0.1:$port$relay_text; Werkzeuge: $tools"

for scenario in $scenarios; do
  (cd "$work/$scenario" && find . -type f | sed 's|^\./||' | sort) >"$work/all-$scenario.txt"
  sync
  echo "[$scenario] Erster Upload ($(wc -l <"$work/all-$scenario.txt") Dateien) ..."
  rounds="${BENCH_ROUNDS:-}"
  [[ -n "$rounds" ]] || { [[ "$scenario" == large ]] && rounds=5 || rounds=1; }
  read -ra order <<<"$tools"
  for round in $(seq "$rounds"); do
    for tool in "${order[@]}"; do run_tool "$tool" "$scenario" first "$work/all-$scenario.txt"; done
    order=("${order[@]:1}" "${order[0]}")
  done
  if [[ "$scenario" == small ]]; then
    echo "[$scenario] Änderungen: 20 Dateien geändert, 10 neu, 10 gelöscht ..."
    sleep 2 # the list's times have a resolution of 2 seconds
    python3 - "$work/small" "$work/removed.txt" "$work/changed.txt" <<'PY'
import os, random, sys
tree, removed, changed = sys.argv[1], sys.argv[2], sys.argv[3]
rng = random.Random(11)
files = sorted(os.path.join(d, f)[len(tree) + 1:] for d, _, fs in os.walk(tree) for f in fs)
touched = files[0::max(1, len(files) // 20)][:20]
for name in touched:
    with open(os.path.join(tree, name), "ab") as f:
        f.write(b"<!-- geaendert -->\n")
gone = [name for name in files[7::max(1, len(files) // 10)] if name not in touched][:10]
for name in gone:
    os.remove(os.path.join(tree, name))
os.makedirs(os.path.join(tree, "neu"), exist_ok=True)
new = []
for i in range(10):
    name = "neu/neu%02d.html" % i
    new.append(name)
    with open(os.path.join(tree, name), "wb") as f:
        f.write(rng.randbytes(4096))
with open(removed, "w") as f:
    f.write("".join(n + "\n" for n in gone))
with open(changed, "w") as f:
    f.write("".join(n + "\n" for n in touched + new))
PY
    sync
    echo "[$scenario] Aktualisierung ..."
    for tool in $tools; do run_tool "$tool" "$scenario" update "$work/changed.txt"; done
  fi
done

echo
for scenario in $scenarios; do
  printf '[%s]\n%-12s %12s %12s   %s\n' "$scenario" "Werkzeug" "Erster (s)" "Update (s)" "Server-Ordner"
  for tool in $tools; do
    printf '%-12s %12.2f %12s   %s\n' "$tool" "${seconds[$tool-$scenario-first]}" \
      "${seconds[$tool-$scenario-update]:--}" "$(same_as_site "$tool" "$scenario")"
    [[ "${rounds_of[$tool-$scenario-first]}" == *" "*" "* ]] && printf '%-12s Runden:%s\n' "" "${rounds_of[$tool-$scenario-first]}"
  done
  if [[ "$scenario" == small && " $tools " == *" loftwing-1 "* ]]; then
    log="$work/loftwing-1-small-first.log"
    printf 'loftwing-1: %s STOR, %s PASV im ersten Upload\n' "$(grep -c '> STOR ' "$log" || true)" \
      "$(grep -c '> PASV' "$log" || true)"
  fi
  for pair in "loftwing-1 sitecopy" "loftwing-1 lftp" "loftwing-1 curl" "loftwing-4 lftp-4" "loftwing-4 curl-4" "loftwing-4 loftwing-1"; do
    set -- $pair
    [[ " $tools " == *" $1 "* && " $tools " == *" $2 "* ]] || continue
    printf 'Verhältnis %s/%-10s erster Upload %s   Update %s   (unter 1: %s schneller)\n' "$1" "$2" \
      "$(ratio "${seconds[$1-$scenario-first]}" "${seconds[$2-$scenario-first]}")" \
      "$(ratio "${seconds[$1-$scenario-update]:-0}" "${seconds[$2-$scenario-update]:-0}")" "$1"
    [[ "${rounds_of[$1-$scenario-first]}" == *" "*" "* ]] &&
      printf '%-12s Median der Verhältnisse Runde für Runde: %s\n' "" \
        "$(paired_ratio "$1-$scenario-first" "$2-$scenario-first")"
  done
  echo
done
echo "Last: $(cut -d' ' -f1-3 /proc/loadavg) auf $(nproc) Kernen"
