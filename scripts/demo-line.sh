#!/usr/bin/env bash
# A real run of the demo Torfresma line: a fresh demo database, a network label printer
# simulator, the headless station, and the Torfresma simulator sending good and faulty boxes.
# Prints a summary and exits 0 only when every box sent got exactly its records.
set -euo pipefail
build=${1:?usage: demo-line.sh BUILD_DIR}
bin="$build/bin"
boxes=${KORVO_DEMO_BOXES:-20}
faults=${KORVO_DEMO_FAULTS:-unknown=1,used=1,zero=1,erro1=1,erro3=1}
work=$(mktemp -d /tmp/korvo-demo.XXXXXX)
db="$work/demo.db"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

query() { "$bin/korvo-station" --database "$db" --query "$1"; }
# The single value of a one-row, one-column query.
value() { query "$1" | sed -n '3p' | tr -d ' '; }
# A port nothing answers on.
free_port() {
    local port
    while :; do
        port=$((20000 + RANDOM % 30000))
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
    done
}

"$bin/korvo-station" --init-demo "$db" >/dev/null
mkdir -p "$work/labels"
"$bin/korvo-sim" printer --port 0 --out "$work/labels" --ready-file "$work/printer.ready" \
    >"$work/printer.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/printer.ready" ] && break; sleep 0.1; done
printer_port=$(cat "$work/printer.ready")
station_port=$(free_port)
query "UPDATE korvo_pcp.parametro_balanca SET porta_impressora_1 = 'tcp://127.0.0.1:$printer_port'" >/dev/null
query "UPDATE korvo_pcp.linha_producao SET port_automatizacao = $station_port WHERE id_linha_producao = 3" >/dev/null

echo "Demo line: ESTEIRA TORFRESMA - DESOSSA (line 3), station listening on 127.0.0.1:$station_port,"
echo "labels to the printer simulator on 127.0.0.1:$printer_port; $boxes boxes ($faults faulty)."
if [ "${KORVO_DEMO_GUI:-0}" = 1 ]; then
    # The station window, started on the demo line; it stays open until the operator closes it.
    ClientName=DEMO "$bin/korvo-station" --database "$db" --gui --line 3 --start \
        >"$work/station.log" 2>&1 &
    station=$!
    "$bin/korvo-sim" torfresma --port "$station_port" --count "$boxes" --faults "$faults" \
        --database "$db" --line 3 --await --rate 30 | tee "$work/sim.log"
    echo "Close the station window (Parar, then close) to end the demo."
    wait "$station" || true
    exit 0
fi
ClientName=DEMO "$bin/korvo-station" --database "$db" --headless --line 3 --stop-after "$boxes" \
    >"$work/station.log" 2>&1 &
station=$!
"$bin/korvo-sim" torfresma --port "$station_port" --count "$boxes" --faults "$faults" \
    --database "$db" --line 3 --await | tee "$work/sim.log"
station_rc=0
wait "$station" || station_rc=$?
sleep 1 # the last label's connection

sent=$(grep -c '^SENT ' "$work/sim.log" || true)
replies=$(grep -c '^REPLY ' "$work/sim.log" || true)
ok_replies=$(grep -c '^REPLY [0-9]* 200: ' "$work/sim.log" || true)
records=$(value "SELECT COUNT(*) FROM korvo_pcp.producao_automatica")
accepted=$(value "SELECT COUNT(*) FROM korvo_pcp.producao_automatica WHERE mensagem_erro = 'Gerado Lote Entrada' AND id_lote_entrada IS NOT NULL")
entries=$(value "SELECT COUNT(*) FROM korvo_pcp.lote_entrada")
labels=$(find "$work/labels" -name 'label-*.zpl' | wc -l)
summary=$(grep '^RESUMO:' "$work/station.log" || true)

echo
echo "Summary"
echo "  boxes sent:                $sent"
echo "  boxes handled by station:  $records"
echo "  accepted entries:          $accepted (stock entries: $entries)"
echo "  refusals by error code:"
query "SELECT SUBSTR(mensagem_erro, 1, 10) codigo, COUNT(*) caixas FROM korvo_pcp.producao_automatica WHERE mensagem_erro <> 'Gerado Lote Entrada' GROUP BY SUBSTR(mensagem_erro, 1, 10) ORDER BY 1" | sed -n '3,$p' | grep -v '^(' | sed 's/^/    /'
echo "  labels received by printer: $labels"
echo "  arrival to records:         ${summary#RESUMO: }"
echo "  station log:                $work/station.log"

if [ "$station_rc" -eq 0 ] && [ "$sent" -eq "$records" ] && [ "$replies" -eq "$sent" ] &&
    [ "$ok_replies" -eq "$accepted" ] && [ "$entries" -eq "$accepted" ] && [ "$labels" -eq "$records" ]; then
    echo "Every box sent got exactly its records."
    exit 0
fi
echo "MISMATCH: station exit $station_rc, sent $sent, records $records, replies $replies, accepted $accepted, entries $entries, labels $labels" >&2
exit 1
