#!/usr/bin/env bash
# with_xvfb.sh BUILD_DIR PROGRAM [ARGS...]: runs a Windows program of that
# build under Wine with a virtual X server of its own (Xvfb on a free display
# number) and a Wine prefix kept for these runs (BUILD_DIR/wine-x11), whose
# Wine session starts and ends with the run, so that Wine's desktop never
# outlives its display. One run at a time holds the prefix.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$build/wine-x11"
exec 8>"$build/wine-x11/run.lock"
flock 8

fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
number=""
read -r -t 20 number <"$fifo" || true
rm -f "$fifo"
end() {
  WINEPREFIX="$build/wine-x11/wineprefix" wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
}
trap end EXIT
if [ -z "$number" ]; then
  echo "with_xvfb.sh: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$number"
status=0
"$here/../../scripts/wine-run.sh" "$build/wine-x11" "$@" || status=$?
exit "$status"
