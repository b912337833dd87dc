#!/usr/bin/env bash
# Compares loftwing-cli over SFTP with OpenSSH's sftp client and rclone against the same OpenSSH
# sshd in one run, checks every copy byte for byte, and prints the times and loftwing's ratios.
#
# Scenarios (BENCH_SCENARIOS, default "large small"; "large" alone without the relay):
#   large  one file of BENCH_LARGE_MB MiB (default 64): `loftwing-cli upload` of a project whose
#          root holds just that file against `sftp -b` put, then `loftwing-cli get` against
#          `sftp -b` get. BENCH_LARGE_ROUNDS rounds (default 5), the order of the two tools turned
#          every round. Goal: loftwing's time at most 1.11 times sftp's (0.9x its speed or more).
#   small  BENCH_SMALL files (default 2000) of 1-20 KiB in 100 folders: the first upload by
#          loftwing-cli with the project's default number of connections against
#          `rclone sync --transfers 4`, each into an empty server folder of its own.
#          BENCH_SMALL_ROUNDS rounds (default 3), order turned every round. Goal: loftwing faster.
#
# The server: sshd (this script must run as root) on 127.0.0.1 with a configuration of its own in
# the work folder, new host keys, the account "loftwing-sftp" (made when missing, password
# "Loftwing-Sftp-Test-1") and `ForceCommand internal-sftp`. loftwing logs in with the password,
# sftp and rclone with a key made for the run.
#
# A distant server: BENCH_DELAY_MS (default 10) holds every byte back that long in each direction
# through bench/latency-relay.py on 127.0.0.2, so that a round trip takes twice as long (10: a
# server 20 ms away). BENCH_DELAY_MS=0 measures on the loopback without the relay.
#
# Further environment: LOFTWING_CLI (a built loftwing-cli; default: a Release build in
# build-bench/), BENCH_DIR (work folder, default a new one below $TMPDIR or /tmp; removed at the
# end unless BENCH_KEEP=1).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
delay_ms="${BENCH_DELAY_MS:-10}"
large_mb="${BENCH_LARGE_MB:-64}"
small="${BENCH_SMALL:-2000}"
large_rounds="${BENCH_LARGE_ROUNDS:-5}"
small_rounds="${BENCH_SMALL_ROUNDS:-3}"
if [[ "$delay_ms" != 0 ]]; then
  scenarios="${BENCH_SCENARIOS:-large small}"
else
  scenarios="${BENCH_SCENARIOS:-large}"
fi
account=loftwing-sftp
account_password=Loftwing-Sftp-Test-1

[[ $(id -u) == 0 ]] || { echo "Das Skript muss als root laufen (sshd mit eigenem Konto)" >&2; exit 2; }
for tool in sshd sftp ssh-keygen python3; do
  command -v "$tool" >/dev/null || { echo "$tool fehlt (scripts/install-deps.sh installiert es)" >&2; exit 2; }
done
if [[ " $scenarios " == *" small "* ]]; then
  command -v rclone >/dev/null || { echo "rclone fehlt (scripts/install-deps.sh installiert es)" >&2; exit 2; }
fi

cli="${LOFTWING_CLI:-}"
if [[ -z "$cli" ]]; then
  build="$root/build-bench"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target loftwing-cli --parallel "$(nproc)" >/dev/null
  cli="$build/src/cli/loftwing-cli"
fi

work="${BENCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/loftwing-sftp-bench.XXXXXX")}"
sshd_pid=""
relay_pid=""
cleanup() {
  [[ -n "$relay_pid" ]] && kill "$relay_pid" 2>/dev/null || true
  [[ -n "$sshd_pid" ]] && kill "$sshd_pid" 2>/dev/null || true
  [[ "${BENCH_KEEP:-0}" == 1 ]] || rm -rf "$work"
}
trap cleanup EXIT
served="$work/server"
mkdir -p "$served" "$work/site-large" "$work/home" "$work/fetched"
# sshd reads the authorized keys as the logged-in account, which also needs to reach the server
# folder through the work folder.
chmod 755 "$work"

# The sites: one large file in site-large, the small files in site-small.
python3 - "$work" "$large_mb" "$small" "$scenarios" <<'PY'
import os, random, sys
work, large_mb, small, scenarios = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4].split()
rng = random.Random(7)
if "large" in scenarios:
    chunk = rng.randbytes(1024 * 1024)
    with open(os.path.join(work, "site-large", "film.bin"), "wb") as f:
        for m in range(large_mb):
            f.write(bytes([m % 256, (m * 7) % 256]) + chunk[2:])
if "small" in scenarios:
    for i in range(small):
        folder = os.path.join(work, "site-small", "ordner%03d" % (i // 20))
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "datei%04d.html" % i), "wb") as f:
            f.write(rng.randbytes(rng.randint(1024, 20 * 1024)))
PY

# The account, with the known password; the server folder belongs to it.
id "$account" >/dev/null 2>&1 || useradd -M -d /nonexistent -s /bin/sh "$account"
printf '%s:%s\n' "$account" "$account_password" | chpasswd
chown "$account:" "$served"

ssh-keygen -q -t ed25519 -N '' -C loftwing-bench -f "$work/ssh_host_ed25519_key"
ssh-keygen -q -t ed25519 -N '' -C loftwing-bench -f "$work/client_key"
cp "$work/client_key.pub" "$work/authorized_keys"
chmod 644 "$work/authorized_keys"
port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
cat >"$work/sshd_config" <<CONF
Port $port
ListenAddress 127.0.0.1
HostKey $work/ssh_host_ed25519_key
PidFile $work/sshd.pid
UsePAM no
PasswordAuthentication yes
KbdInteractiveAuthentication yes
PubkeyAuthentication yes
PermitRootLogin no
StrictModes no
MaxAuthTries 20
MaxStartups 100:30:200
AuthorizedKeysFile $work/authorized_keys
AllowUsers $account
Subsystem sftp internal-sftp
ForceCommand internal-sftp -d $served
CONF
"$(command -v sshd)" -D -e -f "$work/sshd_config" >"$work/sshd.log" 2>&1 &
sshd_pid=$!
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done

host=127.0.0.1
if [[ "$delay_ms" != 0 ]]; then
  host=127.0.0.2
  python3 "$root/bench/latency-relay.py" --listen "$host" --target 127.0.0.1 --delay-ms "$delay_ms" \
    --ports "$port" >"$work/relay.log" 2>&1 &
  relay_pid=$!
  for _ in $(seq 100); do grep -q relaying "$work/relay.log" && break; sleep 0.1; done
fi

ssh_options=(-P "$port" -i "$work/client_key" -o IdentitiesOnly=yes -o BatchMode=yes
  -o StrictHostKeyChecking=no -o "UserKnownHostsFile=$work/known_hosts" -o LogLevel=ERROR)
rclone_remote=":sftp,host=$host,port=$port,user=$account,key_file=$work/client_key,shell_type=none,disable_hashcheck=true"
export RCLONE_CONFIG="$work/rclone.conf"
: >"$RCLONE_CONFIG"
export LOFTWING_HOME="$work/home"

now() { date +%s.%N; }
elapsed() { awk -v start="$1" -v end="$(now)" 'BEGIN { printf "%.3f", end - start }'; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { if (NR) printf "%.2f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
declare -A rounds_of
record() { rounds_of[$1]="${rounds_of[$1]:-} $2"; } # key seconds
# The median of the ratios round by round: the two tools of a round ran right after each other.
paired_ratio() { # key_a key_b
  paste -d' ' <(printf '%s\n' ${rounds_of[$1]}) <(printf '%s\n' ${rounds_of[$2]}) |
    awk '$2 > 0 { print $1 / $2 }' | sort -n |
    awk '{ v[NR] = $1 } END { if (NR) printf "%.2f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
failures=0
# Runs a command and records its wall time under key; its output goes to $work/key.log.
timed() { # key command...
  local key="$1" start
  shift
  start=$(now)
  if ! "$@" >"$work/$key.log" 2>&1; then
    echo "$key: Exit $?, siehe $work/$key.log" >&2
    failures=$((failures + 1))
  fi
  record "$key" "$(elapsed "$start")"
}
# Compares two files or trees byte for byte.
check_same() { # what expected actual
  if ! diff -rq "$2" "$3" >/dev/null 2>&1; then
    echo "$1: VERSCHIEDEN ($3)" >&2
    failures=$((failures + 1))
  fi
}
# An empty server folder owned by the account.
fresh_folder() {
  rm -rf "${served:?}/$1"
  mkdir -p "$served/$1"
  chown "$account:" "$served/$1"
}
# A loftwing project for a site, uploading into a server folder, with the server's key trusted.
new_project() { # name site folder
  printf '%s\n' "$account_password" | "$cli" new "$1" --root "$2" --protocol sftp --host "$host" --port "$port" \
    --user "$account" --dir "$served/$3" --password-stdin >/dev/null
  "$cli" trust "$1" --yes >/dev/null
}

relay_text=""
[[ "$delay_ms" != 0 ]] && relay_text=", über $host mit $delay_ms ms Verzögerung je Richtung (Round Trip $((2 * delay_ms)) ms)"
echo "Server: $(sshd -V 2>&1 | head -1) auf 127.0.0.1:$port$relay_text"

run_large() { # round tool
  local round="$1" tool="$2"
  case "$tool" in
    loftwing)
      fresh_folder loftwing-large
      new_project "large$round" "$work/site-large" loftwing-large
      timed loftwing-up "$cli" upload "large$round"
      check_same "loftwing upload" "$work/site-large/film.bin" "$served/loftwing-large/film.bin"
      rm -rf "$work/fetched/loftwing"
      mkdir -p "$work/fetched/loftwing"
      timed loftwing-down "$cli" get "large$round" "$served/loftwing-large/film.bin" "$work/fetched/loftwing"
      check_same "loftwing get" "$work/site-large/film.bin" "$work/fetched/loftwing/film.bin"
      ;;
    sftp)
      fresh_folder sftp-large
      printf 'put %s %s\n' "$work/site-large/film.bin" "$served/sftp-large/film.bin" >"$work/put.batch"
      timed sftp-up sftp "${ssh_options[@]}" -b "$work/put.batch" "$account@$host"
      check_same "sftp put" "$work/site-large/film.bin" "$served/sftp-large/film.bin"
      rm -rf "$work/fetched/sftp"
      mkdir -p "$work/fetched/sftp"
      printf 'get %s %s\n' "$served/sftp-large/film.bin" "$work/fetched/sftp/film.bin" >"$work/get.batch"
      timed sftp-down sftp "${ssh_options[@]}" -b "$work/get.batch" "$account@$host"
      check_same "sftp get" "$work/site-large/film.bin" "$work/fetched/sftp/film.bin"
      ;;
  esac
}

run_small() { # round tool
  local round="$1" tool="$2"
  case "$tool" in
    loftwing)
      fresh_folder loftwing-small
      new_project "small$round" "$work/site-small" loftwing-small
      timed loftwing-small "$cli" upload "small$round"
      check_same "loftwing upload" "$work/site-small" "$served/loftwing-small"
      ;;
    rclone)
      fresh_folder rclone-small
      timed rclone-small rclone sync "$work/site-small" "$rclone_remote:$served/rclone-small" --transfers 4
      check_same "rclone sync" "$work/site-small" "$served/rclone-small"
      ;;
  esac
}

for scenario in $scenarios; do
  sync
  if [[ "$scenario" == large ]]; then
    echo "[large] Eine Datei von $large_mb MiB hoch und wieder herunter, $large_rounds Runden ..."
    order=(loftwing sftp)
    for round in $(seq "$large_rounds"); do
      for tool in "${order[@]}"; do run_large "$round" "$tool"; done
      order=("${order[1]}" "${order[0]}")
    done
  else
    echo "[small] $small kleine Dateien in $(ls "$work/site-small" | wc -l) Ordnern, $small_rounds Runden ..."
    order=(loftwing rclone)
    for round in $(seq "$small_rounds"); do
      for tool in "${order[@]}"; do run_small "$round" "$tool"; done
      order=("${order[1]}" "${order[0]}")
    done
  fi
done

echo
print_pair() { # title key_ours key_theirs theirs_name
  printf '%-22s loftwing %7.2f s   %-6s %7.2f s   Verhältnis %s (Runde für Runde %s)\n' "$1" \
    "$(median ${rounds_of[$2]})" "$4" "$(median ${rounds_of[$3]})" \
    "$(awk -v a="$(median ${rounds_of[$2]})" -v b="$(median ${rounds_of[$3]})" 'BEGIN { printf "%.2f", a / b }')" \
    "$(paired_ratio "$2" "$3")"
  printf '%-22s Runden loftwing:%s   %s:%s\n' "" "${rounds_of[$2]}" "$4" "${rounds_of[$3]}"
}
for scenario in $scenarios; do
  if [[ "$scenario" == large ]]; then
    print_pair "[large] Hochladen" loftwing-up sftp-up sftp
    print_pair "[large] Herunterladen" loftwing-down sftp-down sftp
  else
    print_pair "[small] Erster Upload" loftwing-small rclone-small rclone
  fi
done
echo "Verhältnis: Zeit von loftwing durch Zeit des anderen Werkzeugs (unter 1: loftwing schneller)"
echo "Last: $(cut -d' ' -f1-3 /proc/loadavg) auf $(nproc) Kernen"
[[ "$failures" == 0 ]] || { echo "$failures Fehler, siehe oben" >&2; exit 1; }
