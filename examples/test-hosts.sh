#!/usr/bin/env bash
# test-hosts.sh [--only linux|windows] LINUX_BUILD [WIN32_BUILD]: builds the example hosts the way a
# host developer does, against the installed package and never the source
# tree, and runs them on the simulated board, all in a scratch folder that is
# removed again.
#   Linux: `cmake --install` into a scratch prefix; the examples built with
#   pkg-config and with find_package; the Debian package (`make package`)
#   installed into a scratch root with dpkg, used, and removed.
#   Windows (WIN32_BUILD given): the folder of `make package-win32` copied
#   alone into an empty folder, the examples built there with mingw and run
#   under Wine.
# --only runs one of the two parts (make test runs the Linux part beside the
# Windows tests).
set -euo pipefail

only=""
if [ "${1:-}" = --only ]; then
  only=$2
  shift 2
fi

examples=$(cd "$(dirname "$0")" && pwd)
scripts=$examples/../scripts
linux=$(cd "$1" && pwd)
win32=${2:+$(cd "$2" && pwd)}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

export KDXSIM_SPEED=max
export VADIRU_PROFILE_DIR=$scratch/profile
export VADIRU_SHM_PREFIX="vadiru-hosts-$$-"
unset KDXSIM_TRACE_DIR KDXSIM_FAIL KDXSIM_STALL_AFTER KDXSIM_DROP_EVERY

fail() {
  echo "test-hosts: $*" >&2
  exit 1
}
step() { echo "-- $* ($SECONDS s)"; }

# expect STATUS TEXT COMMAND...: the command ends with STATUS and its output
# (both streams) holds TEXT.
expect() {
  local want=$1 text=$2 status=0
  shift 2
  "$@" >"$scratch/out" 2>&1 || status=$?
  if [ "$status" != "$want" ] || ! grep -qF -- "$text" "$scratch/out"; then
    cat "$scratch/out" >&2
    fail "$* ended with $status (wanted $want) or did not print '$text'"
  fi
}

# The result table of a capture of 60 frames at 25 a file: three files.
expect_capture() {
  expect 0 "Cap_" "$@"
  [ "$(grep -c 'Cap_.*\.avi' "$scratch/out")" = 3 ] || { cat "$scratch/out" >&2; fail "$* made no 3 files"; }
}

# play, capture and host built into DIR, run on the clips.
run_examples() {
  local dir=$1
  expect 0 "event 32: list end" "$dir/play" "$scratch/a.avi" "$scratch/b.avi"
  expect 1 "zkAVIPlay_AddFile $scratch/none.avi failed: error 100 (FILE_OPEN)" \
    "$dir/play" "$scratch/a.avi" "$scratch/none.avi"
  # The board refuses a frame late in the list: the error event, told as such.
  KDXSIM_FAIL=kdx_Decoder_AddBuffer:38 expect 1 "failed: error 10001 (DRIVER)" "$dir/play" "$scratch/a.avi" "$scratch/b.avi"
  rm -rf "$scratch/d1" "$scratch/d2" && mkdir "$scratch/d1" "$scratch/d2"
  expect_capture "$dir/capture" "$scratch/d1" "$scratch/d2" 60
  rm -rf "$scratch/d1"/* && expect_capture "$dir/host" "$scratch/d1" "$scratch/d2" "$scratch/a.avi"
}

build_with_pkg_config() {
  local out=$1 libdir
  libdir=$(pkg-config --variable=libdir vadiru)
  mkdir -p "$out"
  cc -std=c11 -Wall -Wextra -Werror "$examples/play.c" $(pkg-config --cflags --libs vadiru) -Wl,-rpath,"$libdir" -o "$out/play"
  cc -std=c11 -Wall -Wextra -Werror "$examples/capture.c" $(pkg-config --cflags --libs vadiru) -Wl,-rpath,"$libdir" -o "$out/capture"
  c++ -std=c++17 -Wall -Wextra -Werror "$examples/host.cpp" $(pkg-config --cflags --libs vadiru) -Wl,-rpath,"$libdir" -o "$out/host"
}

# No installed file points back into the build tree.
check_installed_linux() {
  local prefix=$1 f
  for f in include/vadiru.h include/kdxsim.h lib/libvaDiru.so lib/libvaDiru.so.2 lib/libKDXDRV32.so lib/libKDXOVL32.so \
    bin/vadiru lib/pkgconfig/vadiru.pc lib/cmake/vaDiru/vaDiruConfig.cmake; do
    [ -e "$prefix/$f" ] || fail "installed $f is missing"
  done
  readelf -d "$prefix/bin/vadiru" | grep 'NEEDED.*\[libvaDiru\.so\.2\]' >/dev/null || fail "vadiru does not link libvaDiru.so.2"
  readelf -d "$prefix/lib/libvaDiru.so.2" | grep -q 'SONAME.*\[libvaDiru\.so\.2\]' || fail "libvaDiru.so has no versioned soname"
  for f in "$prefix"/lib/lib*.so* "$prefix/bin/vadiru"; do
    if readelf -d "$f" | grep -E 'RPATH|RUNPATH' | grep -v '\$ORIGIN' | grep -q .; then
      fail "$f has a run path other than \$ORIGIN"
    fi
  done
  if grep -rlF "$linux" "$prefix/lib/pkgconfig" "$prefix/lib/cmake"; then
    fail "package files name the build tree"
  fi
}

# Includes beyond the public header, the simulator's and the files of the
# tool and the clip maker.
internal_includes() {
  grep -HnE '^#include "' "$@" | grep -vE '#include "(tools/|clipmaker/|vadiru\.h"|kdxsim\.h")' || true
}

# vadiru built from its own sources and the clip maker's, copied alone out
# of the source tree, against the installed headers and libraries: any
# other header of the tree would be missing. Its window (play --window) is
# its own, on xcb.
build_tool() {
  local src=$scratch/tool-src out=$scratch/tool-build f found
  rm -rf "$src" "$out" && mkdir -p "$src" "$out"
  cp -r "$examples/../tools" "$examples/../clipmaker" "$src/"
  found=$(internal_includes "$src"/tools/*.cpp "$src"/tools/*.h "$src"/tools/terminal/*.cpp "$src"/clipmaker/*)
  [ -z "$found" ] || fail "the tool includes internal headers: $found"
  local cflags=(-std=c++20 -Wall -Wextra -Werror -DVADIRU_VERSION='"hosts"' -I"$src" $(pkg-config --cflags vadiru xcb))
  local objects=()
  for f in "$src"/tools/*.cpp "$src"/tools/terminal/posix*.cpp "$src"/clipmaker/*.cpp; do
    objects+=("$out/$(basename "$(dirname "$f")")-$(basename "$f" .cpp).o")
    c++ "${cflags[@]}" -c "$f" -o "${objects[-1]}" &
    [ $((${#objects[@]} % 4)) != 0 ] || wait
  done
  wait
  for f in "${objects[@]}"; do [ -f "$f" ] || fail "the tool's $(basename "$f" .o) did not compile"; done
  c++ "${objects[@]}" $(pkg-config --libs vadiru xcb) -lKDXDRV32 -Wl,-rpath,"$(pkg-config --variable=libdir vadiru)" \
    -o "$out/vadiru"
  readelf -d "$out/vadiru" | grep 'NEEDED.*\[libvaDiru\.so\.2\]' >/dev/null || fail "the tool built here does not link libvaDiru.so.2"
}

# That tool on a clip it makes itself: each command once.
run_tool() {
  local vadiru=$scratch/tool-build/vadiru
  expect 0 "wrote $scratch/t.avi" "$vadiru" mkclip "$scratch/t.avi" --frames 20 --size 160x120
  expect 0 "frames           20" "$vadiru" info "$scratch/t.avi"
  expect 0 "2 clips: 40 frames shown, 0 dropped" "$vadiru" play --speed max "$scratch/t.avi" "$scratch/t.avi"
  # The real play window, not a stand-in: without a display it says so.
  DISPLAY= expect 1 "--window needs a display" "$vadiru" play --window --info --speed max "$scratch/t.avi"
  expect 0 "settings in force ($VADIRU_PROFILE_DIR/Kadex.ini" "$vadiru" config
  rm -rf "$scratch/tc" && mkdir "$scratch/tc"
  expect 0 "the frame or byte limit was reached: 1 files, 10 frames" "$vadiru" capture --dir "$scratch/tc" --frames 10 --speed max
}

# make_clips VADIRU: the two clips the examples play.
make_clips() {
  "$1" mkclip "$scratch/a.avi" --frames 25 --size 160x120 >/dev/null
  "$1" mkclip "$scratch/b.avi" --frames 15 --size 160x120 >/dev/null
}

linux_prefix() {
  local prefix=$scratch/prefix
  step "cmake --install into a scratch prefix"
  cmake --install "$linux" --prefix "$prefix" >/dev/null
  check_installed_linux "$prefix"
  make_clips "$prefix/bin/vadiru"

  step "examples built with pkg-config"
  PKG_CONFIG_PATH=$prefix/lib/pkgconfig build_with_pkg_config "$scratch/pc"
  run_examples "$scratch/pc"

  step "examples built with find_package, and a three-line project"
  cmake -S "$examples" -B "$scratch/cm" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$scratch/cm" >/dev/null
  run_examples "$scratch/cm"
  mkdir "$scratch/three"
  cp "$examples/play.c" "$examples/example_util.h" "$scratch/three"
  printf '%s\n' 'cmake_minimum_required(VERSION 3.16)' 'project(host C)' 'find_package(vaDiru REQUIRED)' \
    'add_executable(play play.c)' 'target_link_libraries(play PRIVATE vaDiru::vaDiru)' >"$scratch/three/CMakeLists.txt"
  cmake -S "$scratch/three" -B "$scratch/three/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$scratch/three/build" >/dev/null
  expect 0 "event 32: list end" "$scratch/three/build/play" "$scratch/a.avi"

  step "vadiru built from its sources against the prefix alone"
  PKG_CONFIG_PATH=$prefix/lib/pkgconfig build_tool
  run_tool

  step "the Python example"
  expect 0 "event 32: list end" python3 "$examples/play.py" --library "$prefix/lib/libvaDiru.so.2" "$scratch/a.avi" "$scratch/b.avi"
}

# dpkg with a database and a root of its own: the real system is not
# touched. The package's only scripts run ldconfig, which here is a stub.
deb_dpkg() { PATH=$scratch/stub:$PATH dpkg --root="$scratch/root" --log="$scratch/dpkg.log" --force-script-chrootless "$@"; }

linux_deb() {
  local deb root=$scratch/root
  deb=$(ls "$linux"/vadiru_*.deb 2>/dev/null | head -n 1)
  [ -n "$deb" ] || fail "no Debian package in $linux: run make package"
  if [ "$(id -u)" != 0 ]; then
    echo "   skipped: installing into a scratch root needs root"
    return
  fi
  step "the Debian package installed into a scratch root"
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$scratch/stub"
  touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
  printf '#!/bin/sh\nexit 0\n' >"$scratch/stub/ldconfig" && chmod +x "$scratch/stub/ldconfig"
  # Its dependencies (libc, libjpeg) are the real system's.
  deb_dpkg --force-depends -i "$deb" >/dev/null 2>&1 || fail "dpkg -i $deb failed"
  check_installed_linux "$root/usr"
  PKG_CONFIG_PATH=$root/usr/lib/pkgconfig build_with_pkg_config "$scratch/deb"
  run_examples "$scratch/deb"
  deb_dpkg -P vadiru >/dev/null 2>&1 || fail "dpkg -P vadiru failed"
  if find "$root" -path "$root/var" -prune -o ! -type d -print | grep .; then
    fail "removing the package left files behind"
  fi
}

win32_folder() {
  local folder=$win32/vaDiru-win32 dir=$scratch/win/host
  [ -d "$folder" ] || fail "no $folder: run make package-win32"
  step "the Windows folder alone, examples built with mingw, run under Wine"
  local want="KDXDRV32.dll KDXOVL32.dll libvaDiru.dll.a vaDiru.dll vaDiru.def vadiru.exe vadiru.h"
  [ "$(cd "$folder" && ls | sort | xargs)" = "$(echo $want | tr ' ' '\n' | sort | xargs)" ] ||
    fail "the Windows folder holds $(cd "$folder" && ls | xargs), wanted $want"
  [ -z "$(cd "$folder" && ls | tr '[:upper:]' '[:lower:]' | sort | uniq -d)" ] || fail "names that differ only by case"
  [ "$(i686-w64-mingw32-dlltool -I "$folder/libvaDiru.dll.a")" = vaDiru.dll ] || fail "the import library is not vaDiru.dll's"
  i686-w64-mingw32-objdump -p "$folder/vadiru.exe" | grep 'DLL Name: vaDiru.dll' >/dev/null || fail "vadiru.exe does not link vaDiru.dll"
  [ -f "$win32/vaDiru-win32.zip" ] || fail "no vaDiru-win32.zip"

  mkdir -p "$dir" && cp "$folder"/* "$dir"
  local flags=(-Wall -Wextra -Werror -I"$dir" -L"$dir" -lvaDiru)
  i686-w64-mingw32-gcc-posix -std=c11 "$examples/play.c" "${flags[@]}" -o "$dir/play.exe"
  i686-w64-mingw32-gcc-posix -std=c11 "$examples/capture.c" "${flags[@]}" -o "$dir/capture.exe"
  # -static keeps the C++ runtime inside; it links only static archives,
  # so the import library is named as a file.
  i686-w64-mingw32-g++-posix -std=c++17 -Wall -Wextra -Werror -static "$examples/host.cpp" -I"$dir" "$dir/libvaDiru.dll.a" -o "$dir/host.exe"
  local wine=("$scripts/wine-run.sh" "$win32")
  export VADIRU_PROFILE_DIR="Z:$scratch/wprofile"
  expect 0 "event 32: list end" "${wine[@]}" "$dir/play.exe" "Z:$scratch/a.avi" "Z:$scratch/b.avi"
  expect 1 "error 100 (FILE_OPEN)" "${wine[@]}" "$dir/play.exe" "Z:$scratch/none.avi"
  KDXSIM_FAIL=kdx_Decoder_AddBuffer:38 expect 1 "failed: error 10001 (DRIVER)" "${wine[@]}" "$dir/play.exe" "Z:$scratch/a.avi" "Z:$scratch/b.avi"
  rm -rf "$scratch/d1" "$scratch/d2" && mkdir "$scratch/d1" "$scratch/d2"
  expect_capture "${wine[@]}" "$dir/capture.exe" "Z:$scratch/d1" "Z:$scratch/d2" 60
  rm -rf "$scratch/d1"/* && expect_capture "${wine[@]}" "$dir/host.exe" "Z:$scratch/d1" "Z:$scratch/d2" "Z:$scratch/a.avi"
  # The command of the folder runs on the folder's DLLs alone.
  expect 0 "2 clips: 40 frames shown, 0 dropped" "${wine[@]}" "$dir/vadiru.exe" play --speed max --quiet \
    "Z:$scratch/a.avi" "Z:$scratch/b.avi"
}

case $only in
  "")
    linux_prefix
    linux_deb
    [ -z "$win32" ] || win32_folder
    ;;
  linux)
    linux_prefix
    linux_deb
    ;;
  windows)
    [ -n "$win32" ] || fail "--only windows needs the Windows build"
    make_clips "$linux/bin/vadiru"
    win32_folder
    ;;
  *) fail "--only takes linux or windows, not '$only'" ;;
esac
echo "test-hosts: all passed"
