#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal build and once built
# with AddressSanitizer and UndefinedBehaviorSanitizer (skip that with LOFTWING_SKIP_SANITIZERS=1).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/check-floors.sh"

jobs="$(nproc)"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir "$root/build" --output-on-failure --parallel "$jobs" --timeout 600

# The FTP parsers under libFuzzer for a short while (a clang build in build-fuzz/, about a minute).
"$root/scripts/fuzz.sh"

if [[ "${LOFTWING_SKIP_SANITIZERS:-0}" != 1 ]]; then
  "$root/scripts/build.sh" "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DLOFTWING_SANITIZE=ON
  # Qt keeps some allocations until exit on purpose; leak reports would only show those.
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$root/build-sanitize" --output-on-failure --parallel "$jobs" --timeout 600
fi
