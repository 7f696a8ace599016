#!/usr/bin/env bash
# Installs the Debian packages the project needs, only when one is missing.
# install-deps.sh demo [LOG]: only what the Linux demo builds and runs with
# (no tests, Windows build or sanitizers), apt's output into LOG, one line.
set -euo pipefail

mode=${1:-all}
if [ "$mode" = demo ]; then
  packages=(cmake make g++ pkg-config libjpeg62-turbo-dev libxcb1-dev)
  log=${2:-/dev/null}
else
  packages=(
    cmake make ninja-build g++ pkg-config git lld
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    libjpeg62-turbo-dev ffmpeg
    clang libclang-rt-14-dev
    clang-19 libclang-rt-19-dev
    g++-mingw-w64-i686 mingw-w64-i686-dev wine wine32:i386
    dpkg-dev python3
    libx11-dev xvfb x11-apps
  )
  log=/dev/stdout
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

need_i386=0
if [ "$mode" != demo ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  need_i386=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "$need_i386" -eq 0 ] && [ "${#missing[@]}" -eq 0 ]; then
  [ "$mode" = demo ] && echo "packages: all there (${packages[*]})"
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$need_i386" -eq 1 ]; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
"${sudo_cmd[@]}" apt-get update -q >>"$log"
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}" >>"$log"
