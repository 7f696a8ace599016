#!/usr/bin/env bash
# A capturing `vadiru capture` ended from outside, COUNT times, a few at once:
#   kill  SIGKILL at a random point; `vadiru repair` (every other time
#         --in-place) mends the cut (newest) file into one that ffmpeg
#         decodes without an error, that `vadiru play` plays, and that holds
#         every frame whose chunk reached the disk: the encoder numbers its
#         frames ("vaDiru frame N" in each), so the mended file holds the cut
#         file's numbers in order, less at most a torn last one.
#   term  SIGTERM (under Wine SIGINT, a Ctrl-C) at a random point: the
#         capture ends through EndCapture, exit 0, and every file it wrote
#         plays without a repair.
# usage: capture_end_test.sh MODE COUNT VADIRU FFMPEG FFPROBE WORK [WINE_BUILD]
# With WINE_BUILD the Windows vadiru.exe runs under Wine in that build's prefix.
set -uo pipefail
mode=$1 count=$2 vadiru=$3 ffmpeg=$4 ffprobe=$5 work=$6 wine_build=${7:-}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work"
run=("$vadiru")
signal=TERM
if [ -n "$wine_build" ]; then
  signal=INT # Wine passes Ctrl-C on to the program's console handler; SIGTERM ends it at once
  "$here/../../scripts/wine-run.sh" "$wine_build" "$vadiru" --version >/dev/null || exit 1
  export WINEPREFIX=$(cd "$wine_build" && pwd)/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
  run=(wine "$vadiru")
fi

# Each frame (or each of its two fields) carries its number.
frame_numbers() { grep -a -o 'vaDiru frame [0-9]*' "$1" | cut -d' ' -f3 | uniq; }

# The numbers of $2 (those of file $1) whose video chunk lies whole in the
# file: the last ones can be torn (a torn second field's comment, "vaDiru
# frame 12" of 1292, adds a number of its own). A number's chunk is the last
# "00db" head before the file's last comment naming it.
last_whole() {
  local file=$1 numbers=$2 comment head length
  comment=$(grep -abo "vaDiru frame $(awk '{print $NF}' <<<"$numbers")" "$file" | tail -n 1 | cut -d: -f1)
  head=$(grep -abo 00db "$file" | cut -d: -f1 | awk -v c="$comment" '$1 < c' | tail -n 1)
  length=$(od -An -tu4 -j $((head + 4)) -N4 "$file" | tr -d ' ')
  [ $((head + 8 + length)) -le "$(stat -c %s "$file")" ]
}
whole_frames() {
  local file=$1 numbers=$2
  while [ "$(wc -w <<<"$numbers")" -gt 0 ] && ! last_whole "$file" "$numbers"; do
    numbers=$(awk '{NF--; print}' <<<"$numbers" | sed 's/$/ /;s/^ $//')
  done
  echo "$numbers"
}

# One capture ended from outside in folder $1; 0 when all checks hold.
one() {
  local dir=$1 pid files last mended rates=(48000 44100 22050 none) standards=(--pal --ntsc)
  local rate=${rates[RANDOM % 4]} standard=${standards[RANDOM % 2]}
  mkdir -p "$dir/cap" "$dir/profile"
  export VADIRU_PROFILE_DIR="$dir/profile" VADIRU_SHM_PREFIX="vadiru-end-$$-${dir##*/}-"
  "${run[@]}" capture --dir "$dir/cap" --frames 100000 --max-frames-per-file 30 --speed max \
    --audio "$rate" "$standard" \
    >"$dir/capture.out" 2>&1 &
  pid=$!
  # From the first file on (Wine takes a while to start the program).
  for _ in $(seq 1 200); do
    compgen -G "$dir/cap/*.avi" >/dev/null && break
    sleep 0.05
  done
  sleep "0.$(( RANDOM % 40 ))"
  if [ "$mode" = term ]; then
    kill "-$signal" "$pid"; wait "$pid"
    local code=$?
    [ "$code" -eq 0 ] || { echo "$dir: capture exit $code after SIG$signal"; cat "$dir/capture.out"; return 1; }
    grep -q "capture was ended" "$dir/capture.out" || { echo "$dir: no end line"; cat "$dir/capture.out"; return 1; }
    local decoded
    for f in "$dir"/cap/*.avi; do
      "${run[@]}" info "$f" >/dev/null 2>"$dir/info.err" || { echo "$f refused:"; cat "$dir/info.err"; return 1; }
      echo "file '$f'" >>"$dir/files.txt"
    done
    # One ffmpeg decodes them all, one file after the other: its start costs
    # more than a file's decoding.
    decoded=$("$ffmpeg" -v error -f concat -safe 0 -i "$dir/files.txt" -f null - 2>&1)
    [ -z "$decoded" ] || { echo "the files do not decode cleanly:"; echo "$decoded"; return 1; }
    return 0
  fi
  kill -KILL "$pid"; wait "$pid" 2>/dev/null
  mapfile -t files < <(ls "$dir"/cap/*.avi 2>/dev/null | sort)
  [ "${#files[@]}" -gt 0 ] || return 0 # killed before the first file began
  last=${files[-1]}
  local cut kept shown in_place=()
  cut=$(frame_numbers "$last" | tr '\n' ' ')
  cp "$last" "$dir/cut.avi"
  mended=${last%.avi}.repaired.avi
  # Every other run mends the file in its place.
  if (( RANDOM % 2 )); then in_place=(--in-place); mended=$last; fi
  if ! "${run[@]}" repair "$last" "${in_place[@]}" >"$dir/repair.out" 2>&1; then
    # Only a file that holds no whole frame may be refused.
    grep -q "no whole frame found\|not a capture file" "$dir/repair.out" && [ "$(wc -w <<<"$cut")" -le 1 ] \
      && return 0
    echo "$last: repair failed:"; cat "$dir/repair.out"; return 1
  fi
  [ -z "$("$ffmpeg" -v error -i "$mended" -f null - 2>&1)" ] || { echo "$mended: ffmpeg errors"; return 1; }
  [ ! -e "$last.repairing" ] || { echo "$last: the repair left its copy behind"; return 1; }
  kept=$(frame_numbers "$mended" | tr '\n' ' ')
  [ "$kept" = "$(whole_frames "$dir/cut.avi" "$cut")" ] \
    || { echo "$mended: frames [$kept], but the cut file holds [$cut] whole"; return 1; }
  grep -q ": $(wc -w <<<"$kept") frames" "$dir/repair.out" || { echo "repair report:"; cat "$dir/repair.out"; return 1; }
  [ "$("$ffprobe" -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 "$mended")" \
    -eq "$(wc -w <<<"$kept")" ] || { echo "$mended: ffprobe counts other frames"; return 1; }
  # The format as captured, also where the cut file's header held none.
  "${run[@]}" info "$mended" >"$dir/info.out" 2>&1 || { echo "$mended: info:"; cat "$dir/info.out"; return 1; }
  local want_fps=25.000
  [ "$standard" = --ntsc ] && want_fps=29.970
  grep -q "frame rate       $want_fps fps" "$dir/info.out" || { echo "$mended ($standard):"; cat "$dir/info.out"; return 1; }
  # A first file cut early holds too few sound chunks to tell 22050 from 44100 Hz.
  if [ "$rate" != none ] && grep -Eq "audio chunks     ([3-9]|[1-9][0-9]+)," "$dir/info.out"; then
    grep -q "PCM, $rate Hz" "$dir/info.out" || { echo "$mended ($rate Hz):"; cat "$dir/info.out"; return 1; }
  fi
  # keeplengths: every frame plays, also those the sound does not reach.
  echo "\"$mended\" keeplengths" >"$dir/list.txt"
  "${run[@]}" play --speed max --quiet --list "$dir/list.txt" >"$dir/play.out" 2>&1 \
    && grep -q "1 clip: $(wc -w <<<"$kept") frames shown" "$dir/play.out" \
    || { echo "$mended: play:"; cat "$dir/play.out"; return 1; }
}

# Five at a time: each ended run makes room for the next at once.
fail=0 running=0
for ((j = 0; j < count; ++j)); do
  if ((running == 5)); then wait -n || fail=1; ((--running)); fi
  one "$work/$j" >"$work/$j.log" 2>&1 &
  ((++running))
done
for ((; running > 0; --running)); do wait -n || fail=1; done
for ((j = 0; j < count; ++j)); do [ -s "$work/$j.log" ] && { echo "--- run $j"; cat "$work/$j.log"; }; done
[ "$fail" -eq 0 ] && rm -rf "$work"
exit $fail
