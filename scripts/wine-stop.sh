#!/usr/bin/env bash
# wine-stop.sh BUILD_DIR: stops the Wine server of that build's prefix only.
set -euo pipefail

prefix="$1/wineprefix"
if [ -d "$prefix" ]; then
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
fi
