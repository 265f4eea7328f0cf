#!/usr/bin/env bash
# Builds everything and runs every test: the whole suite in the normal build, then the unit
# tests again under the address and undefined-behaviour sanitizers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/ensure-deps.sh"
# The simulated PLC for the tag library's tests; without it those tests skip and say so.
"$root/scripts/ensure-opcua-server.sh" >/dev/null || echo "warning: the simulated PLC could not be installed"

"$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure --timeout 600 -j "$(nproc)")

"$root/scripts/build.sh" "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DKORVO_SANITIZE=ON -DKORVO_BENCH=OFF
(cd "$root/build/asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure --timeout 600 -j "$(nproc)" -L unit)
