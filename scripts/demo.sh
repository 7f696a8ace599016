#!/usr/bin/env bash
# The demo `make demo` runs: scripts/demo.sh BIN_DIR (the Linux build's bin folder).
# It keeps its configuration, logs and clips in a folder beside BIN_DIR, so
# the user's own profile directory is left alone.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1/vadiru" ]; then
  echo "usage: $0 BIN_DIR   (the folder holding the vadiru command)" >&2
  exit 1
fi
bin=$(cd "$1" && pwd)
work="$(cd "$bin/.." && pwd)/demo"
mkdir -p "$work/profile"

export VADIRU_PROFILE_DIR="$work/profile"
export VADIRU_SHM_PREFIX="vadiru-demo-$$-"
export KDXSIM_SPEED="${KDXSIM_SPEED:-max}"

echo "== vadiru config"
"$bin/vadiru" config

echo "== vadiru mkclip: three short clips of one format, to play back to back"
"$bin/vadiru" mkclip "$work/clip1.avi" --frames 50 --size 720x576 --fps 25 --fields 2 --audio 48000
"$bin/vadiru" mkclip "$work/clip2.avi" --frames 40 --size 720x576 --fps 25 --fields 2 --audio 48000 --wav "$work/clip2.wav"
"$bin/vadiru" mkclip "$work/clip3.avi" --frames 60 --size 720x576 --fps 25 --fields 2 --audio 48000 --absolute-index

echo "== vadiru info: what the library reads from the first clip"
"$bin/vadiru" info "$work/clip1.avi"

echo "== vadiru play: interleaved sound, sound from a WAV file, and frames 10 to 34 of the third"
cat > "$work/list.txt" <<LIST
# one clip a line: PATH [wav=PATH] [start=N|Nms] [end=N|Nms]
"$work/clip1.avi"
"$work/clip2.avi" wav="$work/clip2.wav"
"$work/clip3.avi" start=10 end=34
LIST
"$bin/vadiru" play --speed "${DEMO_SPEED:-realtime}" --trace "$work/trace" --list "$work/list.txt"

echo "== vadiru capture: two seconds from the simulated encoder, files of 25 frames, two capture directories"
rm -rf "$work/capture1" "$work/capture2"
mkdir -p "$work/capture1" "$work/capture2"
# The second directory takes over when the first one's disk has no more
# than 20 MB above its reserve.
"$bin/vadiru" capture --dir "$work/capture1" --dir "$work/capture2:100" --frames 50 --max-frames-per-file 25 --pal --audio 48000
for f in "$work"/capture1/Cap_*.avi "$work"/capture2/Cap_*.avi; do
  [ -e "$f" ] && "$bin/vadiru" info "$f" | head -3
done
