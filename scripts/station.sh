#!/usr/bin/env bash
# The station's main job: without arguments, a real run of the demo Torfresma line (headless
# station, equipment and printer simulators, summary), in the station window when a display is
# present or --gui is given; with other arguments, korvo-station itself.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/ensure-deps.sh"
"$root/scripts/build.sh" "$root/build" >/dev/null
if [ $# -eq 0 ] || [ "$*" = "--gui" ]; then
    if [ "$*" = "--gui" ] || [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        export KORVO_DEMO_GUI=1
    fi
    exec "$root/scripts/demo-line.sh" "$root/build"
fi
exec "$root/build/bin/korvo-station" "$@"
