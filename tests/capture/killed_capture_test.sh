#!/usr/bin/env bash
# A capture process killed (SIGKILL) in the middle of a file: every file
# finished before it stays complete and playable, and `vadiru info` refuses
# the cut-off file cleanly.
# usage: killed_capture_test.sh VADIRU FFMPEG SCRATCH
set -uo pipefail
vadiru=$1 ffmpeg=$2 work=$3
rm -rf "$work" && mkdir -p "$work/cap" "$work/profile"
export VADIRU_PROFILE_DIR="$work/profile" VADIRU_SHM_PREFIX="vadiru-kill-$$-"
# Frames encoded one by one keep a file's ten frames slower than the poll
# below, so that the kill lands inside a file and not between two.
export KDXSIM_ENCODE=each

"$vadiru" capture --dir "$work/cap" --frames 100000 --max-frames-per-file 10 --pal --audio 48000 \
  --speed max >"$work/capture.out" 2>&1 &
pid=$!
# Kill once a few files are finished, while the next one is written.
for _ in $(seq 1 600); do
  newest=$(ls "$work/cap" | sort | tail -n 1)
  if [ "$(ls "$work/cap" | wc -l)" -ge 4 ] && [ "$(stat -c %s "$work/cap/$newest")" -gt 70000 ]; then
    break
  fi
  sleep 0.05
done
kill -9 "$pid"
wait "$pid" 2>/dev/null

mapfile -t files < <(ls "$work/cap"/Cap_*.avi | sort)
[ "${#files[@]}" -ge 4 ] || { echo "only ${#files[@]} files were started"; exit 1; }
last=${files[-1]}
fail=0
for f in "${files[@]}"; do
  [ "$f" = "$last" ] && continue
  if ! "$vadiru" info "$f" >/dev/null 2>"$work/info.err"; then
    echo "finished file refused: $f"; cat "$work/info.err"; fail=1
  fi
  if [ -n "$("$ffmpeg" -v error -i "$f" -f null - 2>&1)" ]; then
    echo "finished file does not decode cleanly: $f"; fail=1
  fi
done
"$vadiru" info "$last" >/dev/null 2>"$work/cut.err"
code=$?
# A file cut right after it was created is empty, and named so.
if [ "$code" -ne 1 ] || ! grep -q "location .*, error .*:\|: an empty file (0 bytes)" "$work/cut.err"; then
  echo "cut-off file: exit $code, message:"; cat "$work/cut.err"; fail=1
fi
# What passed leaves nothing behind.
[ "$fail" -ne 0 ] || rm -rf "$work"
exit $fail
