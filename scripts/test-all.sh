#!/usr/bin/env bash
# test-all.sh: what `make test` runs. The trees build one after the other in
# the background at idle priority (SCHED_IDLE; and, since a session of its
# own is a scheduling group of its own where the kernel groups by session,
# in a group of the lowest weight: a group at the normal weight took half
# the cores from the tests, whatever its tasks' priority); each tree's tests start once
# it is built, while the later trees build. Most tests sleep on the board's
# pace, and the builds take what they leave of the cores; a test that wakes
# preempts a build at once, so the tests keep the margins of a quiet
# machine. The test phases run one after the other, so the few real-time
# tests of a tree (RUN_SERIAL) never meet another tree's tests. The Windows
# tree comes last: beside a build its Wine tests ran at half speed (the
# pictures' ones one at a time, then the real-time ones alone), leaving the
# cores idle at the end; built before the ThreadSanitizer tree, make test
# took 762 s on 2 cores, the ThreadSanitizer tests last. The fuzzers and
# the Linux example hosts need no real time: they run at idle priority
# beside the Wine tests, whose serial tail leaves a core to them. Output
# comes in order: a tree's build log (whole, once it is built), then its
# tests as they run. The first failure ends the run with its status.
set -uo pipefail
cd "$(dirname "$0")/.."
make=${MAKE:-make}
logs=$(mktemp -d)
builder=""
beside_pid=""
stop_builds() {
  local group
  for group in $builder $beside_pid; do kill -- "-$group" 2>/dev/null; wait "$group" 2>/dev/null; done
  rm -rf "$logs"
}
trap stop_builds EXIT

idle=""
if chrt --idle 0 true 2>/dev/null; then idle="chrt --idle 0"; fi

builds=(build-linux run-package build-asan build-tsan build-win32 run-package-win32)
# In a process group of its own, so that a failure ends all of it.
setsid -w bash -c '
  logs=$1 make=$2 idle=$3
  shift 3
  echo 19 >/proc/self/autogroup 2>/dev/null
  for target in "$@"; do
    $idle "$make" --no-print-directory "$target" >"$logs/$target.log" 2>&1
    status=$?
    echo "$status" >"$logs/$target.status"
    [ "$status" -eq 0 ] || exit "$status"
  done' builds "$logs" "$make" "$idle" "${builds[@]}" &
builder=$!

started=$SECONDS
# built TARGET: waits for that build, prints its log; its failure ends the run.
built() {
  until [ -e "$logs/$1.status" ]; do
    if ! kill -0 "$builder" 2>/dev/null && [ ! -e "$logs/$1.status" ]; then
      echo "== $1 did not run"
      exit 1
    fi
    sleep 1
  done
  echo "==== $1 (done at $((SECONDS - started)) s)"
  cat "$logs/$1.log"
  local status
  status=$(cat "$logs/$1.status")
  [ "$status" -eq 0 ] || exit "$status"
}

# run TARGET...: make's targets in the foreground, as they run.
run() {
  echo "==== $* (from $((SECONDS - started)) s)"
  "$make" --no-print-directory "$@" || exit $?
}

# beside TARGET...: make's targets one after the other in the background at
# idle priority; joined shows their output and ends the run on a failure.
beside() {
  beside_targets="$*" beside_from=$((SECONDS - started))
  setsid -w bash -c '
    make=$1 idle=$2
    shift 2
    echo 19 >/proc/self/autogroup 2>/dev/null
    for target in "$@"; do $idle "$make" --no-print-directory "$target" || exit $?; done' beside "$make" "$idle" "$@" \
    >"$logs/beside.log" 2>&1 &
  beside_pid=$!
}
joined() {
  local status=0
  wait "$beside_pid" || status=$?
  beside_pid=""
  echo "==== $beside_targets (beside the tests from $beside_from s, done at $((SECONDS - started)) s)"
  cat "$logs/beside.log"
  [ "$status" -eq 0 ] || exit "$status"
}

built build-linux
run run-tests-linux
built build-asan
run run-tests-asan
built build-tsan
run run-tests-tsan
built build-win32
built run-package
beside run-fuzz run-test-hosts-linux
run run-tests-win32
joined
built run-package-win32
run run-test-hosts-win32
echo "== make test passed in $((SECONDS - started)) s"
