#!/usr/bin/env bash
# wine-stop.sh BUILD_DIR: stops the Wine server of that build's prefix only.
set -euo pipefail

[ -d "$1/wineprefix" ] || exit 0
prefix=$(cd "$1/wineprefix" && pwd) # Wine takes only an absolute prefix
# The server goes on for a moment after -k; -w waits until it has gone, so
# that a program started next meets no server on its way out.
WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
WINEPREFIX="$prefix" wineserver -w 2>/dev/null || true
