#!/usr/bin/env bash
# Installs the simulated PLC (an OPC UA server built on node-opcua) that the WTClient tests start
# on 127.0.0.1. node_modules goes to a cache folder outside the work tree, reinstalled only when
# the lock file changes. Prints the node_modules folder; the tests read it from
# KORVO_OPCUA_NODE_MODULES or find it at the same default place.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
src="$root/tests/wtclient/opcua-server"
cache="${KORVO_OPCUA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/korvo/opcua-server}"

if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  echo "Installing: nodejs npm"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends nodejs npm
fi

stamp="$cache/node_modules/.korvo-lock.sha256"
want=$(cat "$src/package.json" "$src/package-lock.json" | sha256sum | cut -d' ' -f1)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
  echo "$cache/node_modules"
  exit 0
fi

mkdir -p "$cache"
cp "$src/package.json" "$src/package-lock.json" "$src/.npmrc" "$cache/"
(cd "$cache" && npm ci --no-audit --no-fund --loglevel=error >&2)
echo "$want" >"$stamp"
echo "$cache/node_modules"
