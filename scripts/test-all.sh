#!/usr/bin/env bash
# test-all.sh: what `make test` runs. The four trees build one after the
# other, and each tree's tests run while the next tree builds: most tests
# sleep on the board's pace, and the build takes what they leave of the
# cores. The build runs at idle priority (SCHED_IDLE), which a test that
# wakes preempts at once, so the tests keep the margins of a quiet machine.
# Each step's output goes into a log printed whole when its pair ends, in the
# order of the steps; the first failure ends the run with its status, once
# its pair has ended.
set -uo pipefail
cd "$(dirname "$0")/.."
make=${MAKE:-make}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

idle=()
if chrt --idle 0 true 2>/dev/null; then idle=(chrt --idle 0); fi

steps=0

# pair "TESTS" "BUILD": the make targets TESTS in the background while the
# make targets BUILD (may be empty) run at idle priority.
pair() {
  local tests=$1 build=$2 started=$SECONDS test_status=0 build_status=0
  local tlog=$logs/$((++steps)) blog=$logs/$((++steps))
  echo "== $tests${build:+, while $build builds}"
  # shellcheck disable=SC2086 # the targets are words
  "$make" --no-print-directory $tests >"$tlog" 2>&1 &
  local pid=$!
  if [ -n "$build" ]; then
    # shellcheck disable=SC2086
    "${idle[@]}" "$make" --no-print-directory $build >"$blog" 2>&1 || build_status=$?
  fi
  wait "$pid" || test_status=$?
  cat "$tlog"
  [ -n "$build" ] && cat "$blog"
  echo "== $tests${build:+ with $build}: $((SECONDS - started)) s"
  if [ "$test_status" -ne 0 ]; then exit "$test_status"; fi
  if [ "$build_status" -ne 0 ]; then exit "$build_status"; fi
}

pair build-linux ""
pair run-tests-linux build-asan
pair "run-tests-asan run-fuzz" build-tsan
pair run-tests-tsan build-win32
pair run-tests-win32 "package package-win32"
pair run-test-hosts ""
echo "== make test passed in $SECONDS s"
