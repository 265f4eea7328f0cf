#!/usr/bin/env bash
# The station's main job: without arguments, a real run of the demo Torfresma line (headless
# station, equipment and printer simulators, summary); with arguments, korvo-station itself.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/ensure-deps.sh"
"$root/scripts/build.sh" "$root/build" >/dev/null
if [ $# -eq 0 ]; then
    exec "$root/scripts/demo-line.sh" "$root/build"
fi
exec "$root/build/bin/korvo-station" "$@"
