#!/usr/bin/env bash
# Kills the server in the middle of an upload and counts what visitors would get: 40 pages of
# 81,053 bytes (base64 text, sent as ASCII), each on the server in an old version before the run,
# and 10 pictures of 200,000 bytes, sent to pyftpdlib on 127.0.0.1 (replies delayed 5 ms), which
# is killed with SIGKILL after the given seconds. Prints how many pages hold the new version, the
# old one, a part of either, or nothing; the temporary files left; the pictures on the server; and
# how often a temporary name shows in the session log. CUT_FAULT=no-rename gives a server that
# refuses renames, where the files go straight to their names.
#
# Usage: bench/cut-upload.sh [SECONDS [CONNECTIONS [LOFTWING_CLI]]]
#        (defaults: 1.0, 1, build/src/cli/loftwing-cli)
set -u
here=$(cd "$(dirname "$0")" && pwd)
delay=${1:-1.0}
connections=${2:-1}
cli=${3:-$here/../build/src/cli/loftwing-cli}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LOFTWING_HOME=$work/home
mkdir -p "$work/home" "$work/site" "$work/root"
for i in $(seq -w 1 40); do
    head -c 60000 /dev/urandom | base64 -w 100 | head -c 81053 > "$work/site/datei_0$i.html"
    echo "alte Version $i" > "$work/root/datei_0$i.html"
done
for i in $(seq -w 1 10); do head -c 200000 /dev/urandom > "$work/site/bild_$i.jpg"; done

port=$((20000 + RANDOM % 20000))
/usr/bin/python3 "$here/../tests/support/pyftpdlib_server.py" --port $port --root "$work/root" --quiet \
    --fault "slow${CUT_FAULT:+,$CUT_FAULT}" --delay-ms 5 > "$work/server.log" 2>&1 &
server=$!
sleep 1
echo geheim | "$cli" new Messung --root "$work/site" --host 127.0.0.1 --user anna --port $port --type 1 \
    --password-stdin > /dev/null
"$cli" set Messung parallel="$connections" transAscii=html > /dev/null
"$cli" upload Messung --verbose > "$work/run.log" 2>&1 &
run=$!
sleep "$delay"
kill -9 $server
wait $run 2> /dev/null
wait $server 2> /dev/null

new=0 old=0 part=0 missing=0
for page in "$work"/site/datei_0*.html; do
    onServer=$work/root/$(basename "$page")
    if [ ! -e "$onServer" ]; then missing=$((missing + 1))
    elif cmp -s "$page" "$onServer"; then new=$((new + 1))
    elif grep -qx "alte Version [0-9]*" "$onServer"; then old=$((old + 1))
    else part=$((part + 1)); fi
done
echo "pages: $new new, $old old, $part part, $missing missing;" \
     "temporary files left: $(ls -A "$work/root" | grep -c 'loftwing-part');" \
     "pictures on the server: $(ls "$work/root" | grep -c 'jpg$')/10;" \
     "temporary names in the log: $(grep -c 'loftwing-part' "$work/run.log")"
