#!/usr/bin/env bash
# Makes the screenshots under docs/ with the project's own programs and tests:
#   station-window.png / station-window-en.png  korvo-station on the demo database under Xvfb,
#       the Torfresma line fed by korvo-sim with good and faulty boxes (Portuguese, English),
#       the last label printed and the shift figures beside the grid;
#   station-window-reprint.png, station-window-printer-status.png  a selected record's label
#       reprinted (its preview and the monitor lines) and a printer out of paper (korvo-sim
#       printer --status paper-out) saying so in the progress text, from the window's tests
#       (drawn offscreen);
#   error-table-preview.png, error-dialog.png, message-dialog.png  the error table in the
#       preview, the error dialog of a failing handler and the label problem message, from the
#       window's tests (drawn offscreen).
# Usage: scripts/screenshots.sh [build dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
"$root/scripts/ensure-deps.sh"
"$root/scripts/build.sh" "$build" >/dev/null

shots=$(mktemp -d /tmp/korvo-screenshots.XXXXXX)
trap 'rm -rf "$shots"' EXIT
export KORVO_SCREENSHOT_DIR="$shots"
(cd "$build" && "$build/bin/test_station_window" --gtest_brief=1)
(cd "$build" && "$build/bin/test_station" --gtest_brief=1 \
  --gtest_filter='JanelaEstacao.ErrorTable*:JanelaEstacao.ErrorInAHandler*:JanelaEstacao.ErrorLabelProblem*:Operador.PreviewAndReprint*:Operador.ALabelThePrinterRefused*')

mkdir -p "$root/docs"
while read -r from to; do
  if [ ! -s "$shots/$from" ]; then
    echo "screenshots: $from was not made" >&2
    exit 1
  fi
  cp "$shots/$from" "$root/docs/$to"
  echo "docs/$to"
done <<'LIST'
estacao-demo.png station-window.png
estacao-demo-en.png station-window-en.png
tabela-erros.png error-table-preview.png
dialogo-erro.png error-dialog.png
dialogo-mensagem.png message-dialog.png
estacao-reimpressao.png station-window-reprint.png
estacao-situacao-impressora.png station-window-printer-status.png
LIST
