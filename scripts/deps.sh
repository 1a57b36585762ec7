#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is missing.
# Usage: scripts/deps.sh [native|cross|wine|fuzz|demo|bench|all]   (default: all)
set -euo pipefail
want=${1:-all}

native=(cmake g++ make pkg-config libgtest-dev libbenchmark-dev libjpeg-dev libpng-dev
        libturbojpeg0-dev libexif-dev libstb-dev)
cross=(mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix nasm dpkg-dev)
wine=(wine64 xvfb xserver-xephyr x11-utils xdotool imagemagick fonts-nanum python3 openbox)
# clang's libFuzzer and sanitizer runtimes, for the fuzz targets.
fuzz=(clang libclang-rt-14-dev)
demo=(mate-backgrounds)
# The transition benchmark: its X damage monitor, and real photos to show; libjpeg-turbo's djpeg,
# the Maker's thumbnail benchmark's reference.
bench=(libxdamage-dev libx11-dev mate-backgrounds libjpeg-turbo-progs)

pkgs=()
case "$want" in
  native) pkgs=("${native[@]}") ;;
  cross)  pkgs=("${cross[@]}") ;;
  wine)   pkgs=("${wine[@]}") ;;
  fuzz)   pkgs=("${fuzz[@]}") ;;
  demo)   pkgs=("${demo[@]}") ;;
  bench)  pkgs=("${bench[@]}") ;;
  all)    pkgs=("${native[@]}" "${cross[@]}" "${wine[@]}" "${fuzz[@]}") ;;
  *) echo "usage: $0 [native|cross|wine|fuzz|demo|bench|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo_cmd apt-get update -qq
$sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
