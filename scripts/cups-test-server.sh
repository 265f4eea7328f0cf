#!/usr/bin/env bash
# A private CUPS scheduler for the printer tests, entirely under one folder: its own
# configuration, spool, cache, state and logs, reached only through the Unix socket
# FOLDER/cups.sock (point CUPS_SERVER at it). The machine's own scheduler is never touched.
#
#   cups-test-server.sh start FOLDER   starts it (nothing to do when it already runs)
#   cups-test-server.sh stop FOLDER    stops it (nothing to do when it does not run)
#   cups-test-server.sh status FOLDER  exit 0 when it runs
set -euo pipefail

usage() {
  echo "usage: $0 start|stop|status FOLDER" >&2
  exit 2
}
[ $# -eq 2 ] || usage
action=$1
dir=$(mkdir -p "$2" && cd "$2" && pwd)
socket=$dir/cups.sock
pidfile=$dir/state/cupsd.pid

running() {
  [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null
}

write_config() {
  mkdir -p "$dir/etc/ppd" "$dir/etc/ssl" "$dir/spool/tmp" "$dir/cache" "$dir/state/certs" \
    "$dir/log"
  chmod 0755 "$dir" "$dir/etc" "$dir/spool" "$dir/state"
  chmod 1777 "$dir/spool/tmp"
  local user group
  if [ "$(id -u)" -eq 0 ]; then
    user=lp
    group=lp
  else
    user=$(id -un)
    group=$(id -gn)
  fi
  cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
DataDir /usr/share/cups
ServerBin /usr/lib/cups
User $user
Group $group
SystemGroup root
FileDevice No
ConfigFilePerm 0644
LogFilePerm 0644
CONF
  cat >"$dir/etc/cupsd.conf" <<CONF
Listen $socket
LogLevel warn
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
Printcap
PreserveJobHistory No
MaxJobs 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF
  : >"$dir/etc/printers.conf"
}

start() {
  if running; then
    exit 0
  fi
  command -v cupsd >/dev/null || PATH=$PATH:/usr/sbin
  command -v cupsd >/dev/null || { echo "cupsd is not installed" >&2; exit 1; }
  write_config
  rm -f "$socket" "$pidfile"
  cupsd -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf"
  for _ in $(seq 1 100); do
    if [ -S "$socket" ] && lpstat -h "$socket" -r >/dev/null 2>&1; then
      exit 0
    fi
    sleep 0.1
  done
  echo "cupsd did not start; its log:" >&2
  cat "$dir/log/error_log" >&2 2>/dev/null || true
  exit 1
}

stop() {
  if ! running; then
    rm -f "$pidfile"
    exit 0
  fi
  local pid
  pid=$(cat "$pidfile")
  kill "$pid"
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || { rm -f "$pidfile" "$socket"; exit 0; }
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$pidfile" "$socket"
}

case "$action" in
  start) start ;;
  stop) stop ;;
  status) running ;;
  *) usage ;;
esac
