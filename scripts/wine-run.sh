#!/usr/bin/env bash
# wine-run.sh BUILD_DIR PROGRAM [ARGS...]: runs a Windows program of that
# build under Wine, in the build's own Wine prefix (created on first use).
set -euo pipefail

mkdir -p "$1"
build=$(cd "$1" && pwd) # Wine takes only an absolute prefix
shift
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
# No Mono or Gecko installers: the programs need neither.
export WINEDLLOVERRIDES="mscoree=;mshtml="

if [ ! -e "$WINEPREFIX/.vadiru-ready" ]; then
  # Parallel tests start at once; only one of them creates the prefix.
  exec 9>"$build/wineprefix.lock"
  flock 9
  if [ ! -e "$WINEPREFIX/.vadiru-ready" ]; then
    wineboot -i </dev/null >/dev/null 2>&1
    touch "$WINEPREFIX/.vadiru-ready"
  fi
  exec 9>&-
fi
# One Wine server for the whole run, not one started (and lingering) per
# program: the test programs start three times faster. scripts/wine-stop.sh
# ends it; when one runs already, this does nothing.
wineserver -p >/dev/null 2>&1 || true

if [ -t 1 ]; then
  exec wine "$@"
fi

# Wine's service processes, started by whichever program comes first, keep
# that program's output open until the Wine session ends; a test's output
# pipe would then stay open (and CTest waiting) for as long as any other
# test runs. The program writes into files instead, passed on when it ends.
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
status=0
wine "$@" >"$out" 2>"$err" || status=$?
cat "$err" >&2
cat "$out"
exit "$status"
