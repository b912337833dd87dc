# Sourced by the benchmark scripts: starts the local FTP server they measure against and, when
# asked, the latency relay in front of it. Callers set `root` (the source tree) and `work` (their
# work folder) and call stop_bench_servers when they end.
#
# start_bench_server KIND SERVED PASSIVE_FIRST PASSIVE_LAST
#   KIND is pyftpdlib or vsftpd (vsftpd needs root: anonymous logins, uploads into folders below
#   SERVED that are writable for everyone). With a range, the passive ports stay in it, so that the
#   relay can carry them; without one (empty arguments) the server takes any port, which a fast run
#   of thousands of files needs where closed connections keep their ports for a while. Sets
#   bench_port, bench_user, bench_password and waits until the server answers.
# start_bench_relay DELAY_MS PASSIVE_FIRST PASSIVE_LAST
#   Puts bench/latency-relay.py on 127.0.0.2 in front of the server, DELAY_MS each way. Sets
#   bench_host (127.0.0.1 without a relay).

bench_server_pid=""
bench_relay_pid=""
bench_host=127.0.0.1

stop_bench_servers() {
  [[ -n "$bench_server_pid" ]] && kill "$bench_server_pid" 2>/dev/null || true
  [[ -n "$bench_relay_pid" ]] && kill "$bench_relay_pid" 2>/dev/null || true
}

start_bench_server() {
  local kind="$1" served="$2" passive_first="$3" passive_last="$4"
  bench_port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
  if [[ "$kind" == vsftpd ]]; then
    [[ $(id -u) == 0 ]] || { echo "vsftpd needs root here" >&2; return 2; }
    bench_user=anonymous
    bench_password=bench@example.org
    mkdir -p "$work/empty"
    chmod 755 "$work" "$served"
    cat >"$work/vsftpd.conf" <<CONF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$bench_port
background=NO
anonymous_enable=YES
local_enable=NO
anon_root=$served
write_enable=YES
anon_upload_enable=YES
anon_mkdir_write_enable=YES
anon_other_write_enable=YES
anon_umask=022
secure_chroot_dir=$work/empty
seccomp_sandbox=NO
isolate=NO
isolate_network=NO
pasv_enable=YES
pasv_address=127.0.0.1
max_clients=0
max_per_ip=0
xferlog_enable=NO
CONF
    [[ -n "$passive_first" ]] && printf 'pasv_min_port=%s\npasv_max_port=%s\n' "$passive_first" "$passive_last" >>"$work/vsftpd.conf"
    vsftpd "$work/vsftpd.conf" >"$work/server.log" 2>&1 &
  else
    bench_user=bench
    bench_password=geheim
    local passive=()
    [[ -n "$passive_first" ]] && passive=(--passive-ports "$passive_first-$passive_last")
    /usr/bin/python3 "$root/tests/support/pyftpdlib_server.py" --port "$bench_port" --root "$served" \
      --user "$bench_user" --password "$bench_password" "${passive[@]}" --quiet >"$work/server.log" 2>&1 &
  fi
  bench_server_pid=$!
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$bench_port") 2>/dev/null && return 0
    sleep 0.1
  done
  echo "the $kind server did not start, see $work/server.log" >&2
  return 1
}

start_bench_relay() {
  local delay_ms="$1" passive_first="$2" passive_last="$3"
  bench_host=127.0.0.2
  python3 "$root/bench/latency-relay.py" --listen "$bench_host" --target 127.0.0.1 --delay-ms "$delay_ms" \
    --ports "$bench_port,$passive_first-$passive_last" >"$work/relay.log" 2>&1 &
  bench_relay_pid=$!
  for _ in $(seq 100); do grep -q relaying "$work/relay.log" && return 0; sleep 0.1; done
  echo "the latency relay did not start, see $work/relay.log" >&2
  return 1
}
