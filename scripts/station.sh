#!/usr/bin/env bash
# The station's main job on the embedded demo database (created on first use).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/ensure-deps.sh"
"$root/scripts/build.sh" "$root/build" >/dev/null
exec "$root/build/bin/korvo-station" "$@"
