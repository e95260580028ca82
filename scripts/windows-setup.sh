#!/usr/bin/env bash
# Sets up the Windows cross build: installs what it needs from Debian's packages (only what is
# missing), finds or unpacks the MinGW-w64 prefix, configures and builds build-win/.
# Usage: scripts/windows-setup.sh [target...]        (no target: everything, tests included)
# Exit status 3, with a note on standard error, when no prefix can be had.
# ALIGNMENT_WARNINGS_AS_ERRORS=ON (or OFF) sets the CMake option of that name, as scripts/setup.sh does.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir="$root/build-win"

if ! "$root/scripts/windows-prefix-cache.sh" --available; then
    echo "No MinGW-w64 prefix for the Windows build: put mingw-prefix.tar.xz in ../shared/windows/" \
        "(or name it in ALIGNMENT_WIN_PREFIX_ARCHIVE), or build one with scripts/windows-prefix.sh (about an hour)." >&2
    exit 3
fi

packages=(
    cmake ninja-build xz-utils
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
    qt6-base-dev qt6-base-dev-tools
    wine64 xvfb xauth xdotool zip unzip
)
"$root/scripts/install-packages.sh" "Windows build" "${packages[@]}"

prefix=$("$root/scripts/windows-prefix-cache.sh")

warnings=()
[ -z "${ALIGNMENT_WARNINGS_AS_ERRORS:-}" ] || warnings=(-DALIGNMENT_WARNINGS_AS_ERRORS="$ALIGNMENT_WARNINGS_AS_ERRORS")
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release "${warnings[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"
