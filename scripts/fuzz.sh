#!/usr/bin/env bash
# Builds the libFuzzer targets of the FTP and SFTP parsers and of the file list's stream reader
# with clang in build-fuzz/ and runs each for a short time on its seed corpus in
# fuzz/corpus/<target>/. Installs nothing (scripts/install-deps.sh
# does). Exits non-zero when a target finds a crash or a broken invariant; the input that shows it
# is kept as build-fuzz/artifacts/<target>-crash-*, and `build-fuzz/fuzz/<target> FILE` replays it.
#
# LOFTWING_FUZZ_SECONDS: how long each target runs (default 20).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
seconds="${LOFTWING_FUZZ_SECONDS:-20}"
targets=(ftp_reply_parser_fuzzer ftp_address_parsers_fuzzer listing_parser_fuzzer sftp_packets_fuzzer
  list_stream_fuzzer)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 \
  -DLOFTWING_FUZZ=ON -DLOFTWING_BUILD_TESTS=OFF -DLOFTWING_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}" --parallel "$(nproc)"

mkdir -p "$build/artifacts"
failed=()
for target in "${targets[@]}"; do
  name="${target%_fuzzer}"
  seeds="$root/fuzz/corpus/$name"
  # New inputs go to a corpus of the build, so that the seeds in the repository stay as they are
  # and a later run goes on from where this one stopped.
  work="$build/corpus/$name"
  mkdir -p "$work"
  max_len=16384
  [[ "$name" == ftp_address_parsers ]] && max_len=512
  echo "== $target: $seconds s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" "$work" "$seeds" \
      >"$build/$name.log" 2>&1; then
    tail -n 40 "$build/$name.log"
    failed+=("$target")
  else
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$build/$name.log" || true
  fi
done

if ((${#failed[@]})); then
  echo "Fuzzing found a fault in: ${failed[*]} (see $build/artifacts/)"
  exit 1
fi
echo "No fault found."
