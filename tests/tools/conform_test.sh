#!/usr/bin/env bash
# `vadiru conform` on clips that ffmpeg writes here: PAL and NTSC, with and
# without sound, the sound into a WAV file. Each conformed clip plays
# bit-exact: the board's trace shows the source's frames (decoded, the
# same pictures; copied, the conformed chunks) and plays the source's sound.
# What it cannot take is refused in one line with an ffmpeg command, and
# the clip that command makes conforms.
# usage: conform_test.sh VADIRU FFMPEG WORK [WINE_BUILD]
set -uo pipefail
vadiru=$1 ffmpeg=$2 work=$3 wine_build=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work/profile"
export VADIRU_PROFILE_DIR="$work/profile" VADIRU_SHM_PREFIX="vadiru-conform-$$-"
run=("$vadiru")
if [ -n "$wine_build" ]; then
  "$here/../../scripts/wine-run.sh" "$wine_build" "$vadiru" --version >/dev/null || exit 1
  export WINEPREFIX=$(cd "$wine_build" && pwd)/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
  run=(wine "$vadiru")
fi
fail=0
bad() { echo "$*"; fail=1; }
ff() { "$ffmpeg" -v error -y "$@"; }

# md5s of the pictures, of the chunks as stored, and of the sound.
pictures() { "$ffmpeg" -v error -i "$1" -map 0:v -f framemd5 - | grep -v '^#' | awk -F, '{print $6}'; }
chunks() { "$ffmpeg" -v error -i "$1" -map 0:v -c copy -f framemd5 - | grep -v '^#' | awk -F, '{print $6}' | tr -d ' '; }
sound() { "$ffmpeg" -v error -i "$1" -map "${2:-0:a}" -f s16le - | md5sum; }
# The frames the board showed after the cue's still: those after the last START.
shown() { awk '/^START/ {n = NR} {line[NR] = $0} END {for (i = n + 1; i <= NR; ++i) print line[i]}' "$1" | awk '/^F/ {print $2}'; }

# name size rate sound(yes|no|wav)
check() {
  local name=$1 size=$2 rate=$3 with=$4 src="$work/$1.avi" out="$work/$1.board.avi" wav="$work/$1.wav"
  local audio=() extra=()
  [ "$with" != no ] && audio=(-f lavfi -i "sine=frequency=440:sample_rate=48000" -ac 2 -c:a pcm_s16le)
  ff -f lavfi -i "testsrc=size=$size:rate=$rate" "${audio[@]}" -t 1.2 -c:v mjpeg -q:v 4 "$src" || { bad "$name: ffmpeg"; return; }
  [ "$with" = wav ] && extra=(--wav "$wav")
  "${run[@]}" conform "$src" "$out" "${extra[@]}" >"$work/$name.out" 2>&1 || { bad "$name: conform:"; cat "$work/$name.out"; return; }
  [ "$(pictures "$src")" = "$(pictures "$out")" ] || bad "$name: the pictures changed"
  # keeplengths: the sound ends within a frame of the video, and the whole of both plays.
  local list="$work/$name.txt"
  if [ "$with" = wav ]; then echo "\"$out\" wav=\"$wav\" keeplengths" >"$list"; else echo "\"$out\" keeplengths" >"$list"; fi
  "${run[@]}" play --speed max --quiet --trace "$work/$name.trace" --list "$list" >"$work/$name.play" 2>&1 \
    || { bad "$name: play:"; cat "$work/$name.play"; return; }
  [ "$(shown "$work/$name.trace/frames.txt")" = "$(chunks "$out")" ] || bad "$name: the board showed other frames"
  if [ "$with" != no ]; then
    [ "$(sound "$work/$name.trace/audio.wav")" = "$(sound "$src")" ] || bad "$name: the board played other sound"
  fi
}

check pal 720x576 25 yes
check ntsc 720x480 30000/1001 yes
check silent 720x576 25 no
check separate 720x480 30000/1001 wav

# refusal: text expected, then the ffmpeg command it gives must make a clip that conforms
refused() {
  local name=$1 expect=$2; shift 2
  local src="$work/$name.avi"
  ff "$@" -t 0.4 "$src" || { bad "$name: ffmpeg"; return; }
  if "${run[@]}" conform "$src" "$work/$name.board.avi" >"$work/$name.out" 2>&1; then bad "$name: conformed"; return; fi
  [ "$(wc -l <"$work/$name.out")" -eq 1 ] && grep -q "$expect" "$work/$name.out" || { bad "$name: said:"; cat "$work/$name.out"; return; }
  local command
  command=$(tr -d '\r' <"$work/$name.out" | sed -n 's/.*make one with: \(ffmpeg .*\)$/\1/p')
  [ -n "$command" ] || { bad "$name: no ffmpeg command"; return; }
  (cd "$work" && eval "${command/ffmpeg/"$ffmpeg" -v error -y}") || { bad "$name: the command failed: $command"; return; }
  "${run[@]}" conform "$work/fixed.avi" "$work/$name.fixed.avi" >/dev/null 2>&1 || bad "$name: the fixed clip does not conform"
}
refused mpeg4 "the video is 'FMP4', not Motion-JPEG" -f lavfi -i testsrc=size=720x576:rate=25 -c:v mpeg4
refused odd-size "the frame size 724 x 576 is not one the board shows" -f lavfi -i testsrc=size=724x576:rate=25 -c:v mjpeg
refused mono "the sound is format 1, 1 channels, 16-bit, 22050 Hz" -f lavfi -i testsrc=size=720x576:rate=25 \
  -f lavfi -i sine=sample_rate=22050 -c:v mjpeg -c:a pcm_s16le -ac 1
"${run[@]}" conform "$work/none.avi" "$work/x.avi" >"$work/none.out" 2>&1 && bad "a missing clip conformed"
[ "$fail" -eq 0 ] && rm -rf "$work"
exit $fail
