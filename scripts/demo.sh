#!/usr/bin/env bash
# The demo `make demo` runs: scripts/demo.sh BUILD_DIR. It builds the vadiru
# command there (no tests), makes clips, plays them through the simulated
# board, captures into two directories and plays what it captured. With a
# display (DISPLAY set and answering) the plays show the video in a window
# beside the information window; without one they play all the same. One line
# per step; every command's own output goes to BUILD_DIR/demo.log, the
# build's to BUILD_DIR/build.log. Its configuration, logs and files stay in
# BUILD_DIR/demo, so the user's own profile directory is left alone.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 1
fi
src=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
build=$(cd "$1" && pwd)
work="$build/demo"
log="$build/demo.log"
rm -rf "$work" && mkdir -p "$work/profile" "$work/capture1" "$work/capture2"
: >"$log"
export VADIRU_PROFILE_DIR="$work/profile" VADIRU_SHM_PREFIX="vadiru-demo-$$-"
speed=${DEMO_SPEED:-realtime}
step=0
say() { step=$((step + 1)); echo "[$step/7] $*"; }
# Runs vadiru with its output in the log; prints the last line matching $1.
vadiru() {
  local pick=$1; shift
  echo "\$ vadiru $*" >>"$log"
  if ! "$build/bin/vadiru" "$@" >"$work/out" 2>&1; then
    cat "$work/out" >>"$log"; echo "      failed: vadiru $* (see $log)"; tail -n 3 "$work/out" | sed 's/^/      /'; exit 1
  fi
  cat "$work/out" >>"$log"
  [ -z "$pick" ] || { grep -E "$pick" "$work/out" | tail -n 1 | sed 's/^ */      /'; }
}

# Plays with the video in a window when a display answers (the command itself
# finds out), else without; says which once.
window=(--window --info)
[ -n "${DISPLAY:-}" ] || window=()
told=0
play() {
  local pick=$1; shift
  if [ "${#window[@]}" -gt 0 ]; then
    echo "\$ vadiru play ${window[*]} $*" >>"$log"
    if "$build/bin/vadiru" play "${window[@]}" "$@" >"$work/out" 2>&1; then
      cat "$work/out" >>"$log"
      [ "$told" -eq 1 ] || echo "      the video plays in a window on $DISPLAY, beside the information window"
      told=1
      grep -E "$pick" "$work/out" | tail -n 1 | sed 's/^ */      /'
      return
    fi
    cat "$work/out" >>"$log"
    grep -q "needs a display" "$work/out" || { echo "      failed: vadiru play ${window[*]} $* (see $log)"; exit 1; }
    window=()
  fi
  [ "$told" -eq 1 ] || echo "      no display answers${DISPLAY:+ at $DISPLAY}: playing without a window"
  told=1
  vadiru "$pick" play "$@"
}

say "building vadiru in $build (log: $build/build.log)"
if ! { cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVADIRU_TESTS=OFF &&
       cmake --build "$build" -j "$(nproc)" --target vadiru; } >"$build/build.log" 2>&1; then
  echo "      the build failed; the end of $build/build.log:"; tail -n 15 "$build/build.log"; exit 1
fi

say "the configuration the library reads and writes (in $work/profile)"
vadiru "^profile directory" config
say "three clips of one format: 50, 40 and 60 frames, PAL 25 fps interlaced, 48 kHz sound (the second in a WAV file)"
vadiru "" mkclip "$work/clip1.avi" --frames 50 --size 720x576 --fps 25 --fields 2 --audio 48000
vadiru "" mkclip "$work/clip2.avi" --frames 40 --size 720x576 --fps 25 --fields 2 --audio 48000 --wav "$work/clip2.wav"
vadiru "" mkclip "$work/clip3.avi" --frames 60 --size 720x576 --fps 25 --fields 2 --audio 48000 --absolute-index
say "what the library reads in the first clip"
vadiru "frame size" info "$work/clip1.avi"
say "playing them back to back at $speed speed: all of the first two, frames 10 to 34 of the third"
cat >"$work/list.txt" <<LIST
# one clip a line: PATH [wav=PATH] [start=N|Nms] [end=N|Nms]; paths from this file's folder
clip1.avi
clip2.avi wav=clip2.wav
clip3.avi start=10 end=34
LIST
play "frames shown" --speed "$speed" --trace "$work/trace" --list "$work/list.txt"
# The first directory keeps all but 22 MB of its disk free, so that it is full
# after a file or two (the library moves on at 20 MB above a reserve) and the
# second one takes the rest. A reserve holds at most 4095 MB: on a disk with
# more room the first directory is a small RAM disk when that can be mounted.
free=$(df -Pm "$work/capture1" | awk 'NR == 2 {print $4}')
reserve=$((free - 22))
if [ "$reserve" -ge 4096 ] && [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=40m vadiru-demo "$work/capture1"; then
  reserve=$(( $(df -Pm "$work/capture1" | awk 'NR == 2 {print $4}') - 22 ))
  trap 'umount "$work/capture1"' EXIT
fi
say "capturing 4 s from the simulated encoder in files of 25 frames; the first directory keeps $reserve MB free"
vadiru "files," capture --dir "$work/capture1:$((reserve < 4096 ? reserve : 0))" --dir "$work/capture2" \
  --frames 100 --max-frames-per-file 25 --pal --audio 48000 --speed "$speed"
ones=$(ls "$work"/capture1/Cap_*.avi 2>/dev/null | wc -l) twos=$(ls "$work"/capture2/Cap_*.avi 2>/dev/null | wc -l)
echo "      capture1 holds $ones files, capture2 $twos"
say "playing the captured files back to back"
mapfile -t captured < <(ls "$work"/capture1/Cap_*.avi "$work"/capture2/Cap_*.avi 2>/dev/null)
play "frames shown" --speed "$speed" "${captured[@]}"
echo "vaDiru demo: made 3 clips, played them through the simulated board, captured $((ones + twos)) files into two directories and played them; everything is in $work (commands' output: $log, trace: $work/trace)"
