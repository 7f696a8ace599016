#!/usr/bin/env bash
# wine-run.sh BUILD_DIR PROGRAM [ARGS...]: runs a Windows program of that
# build under Wine, in the build's own Wine prefix (created on first use).
set -euo pipefail

build=$1
shift
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
# No Mono or Gecko installers: the programs need neither.
export WINEDLLOVERRIDES="mscoree=;mshtml="

if [ ! -e "$WINEPREFIX/.vadiru-ready" ]; then
  mkdir -p "$build"
  # Parallel tests start at once; only one of them creates the prefix.
  exec 9>"$build/wineprefix.lock"
  flock 9
  if [ ! -e "$WINEPREFIX/.vadiru-ready" ]; then
    wineboot -i >/dev/null 2>&1
    touch "$WINEPREFIX/.vadiru-ready"
  fi
  exec 9>&-
fi

exec wine "$@"
