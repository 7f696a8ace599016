#!/usr/bin/env bash
# run.sh BUILD_DIR [SECONDS]: runs both fuzz targets of a fuzz build at once,
# each for SECONDS (default 60), on the seeds, the kept regression inputs and
# the corpus grown by earlier runs. Fails when either finds something; the
# input is then in BUILD_DIR/fuzz-findings/<reader>/.
set -euo pipefail

build=$1
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)

"$build/bin/fuzz_seeds" "$build/fuzz-seeds"

# Every input is also written to a file and parsed from there: on tmpfs
# that costs an eighth of what it costs on a disk.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

readers=(avi wav)
pids=()
for reader in "${readers[@]}"; do
  corpus=$build/fuzz-corpus/$reader
  findings=$build/fuzz-findings/$reader
  mkdir -p "$corpus" "$findings"
  inputs=("$corpus" "$build/fuzz-seeds/$reader")
  if [ -d "$here/regressions/$reader" ]; then inputs+=("$here/regressions/$reader"); fi
  "$build/bin/fuzz_${reader}_reader" -max_total_time="$seconds" -timeout=10 -max_len=8192 \
    -dict="$here/$reader.dict" -artifact_prefix="$findings/" -print_final_stats=1 \
    "${inputs[@]}" >"$build/fuzz-$reader.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!readers[@]}"; do
  reader=${readers[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz-$reader.log")
    echo "fuzz $reader: no finding in $seconds s ($runs inputs)"
  else
    echo "fuzz $reader: FINDING, see $build/fuzz-$reader.log and $build/fuzz-findings/$reader/"
    tail -40 "$build/fuzz-$reader.log"
    status=1
  fi
done
exit $status
