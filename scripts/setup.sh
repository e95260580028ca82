#!/usr/bin/env bash
# Installs what the build needs from Debian's packages (only what is missing), then builds.
# Usage: scripts/setup.sh [build-dir] [extra cmake arguments...]
# ALIGNMENT_SETUP_FUZZ=1 also installs clang and its fuzzer runtime (for scripts/fuzz.sh); a failure
# to install them is only a warning. ALIGNMENT_SETUP_TARGETS="t1 t2" builds only those targets.
# ALIGNMENT_WARNINGS_AS_ERRORS=ON (or OFF) sets the CMake option of that name: a compiler warning in the
# project's own code fails the build; unset, the build folder keeps what it had (off in a new one).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-"$root/build"}
shift || true

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libgl-dev libegl-dev libqt6sql6-sqlite
    libyaml-cpp-dev libfmt-dev libxlsxwriter-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xdotool imagemagick faketime fonts-dejavu-core
    clang-format
    poppler-utils python3-openpyxl
)
"$root/scripts/install-packages.sh" build "${packages[@]}"

if [ "${ALIGNMENT_SETUP_FUZZ:-0}" = 1 ]; then
    "$root/scripts/install-packages.sh" fuzzing clang clang-14 libclang-rt-14-dev ||
        echo "warning: could not install clang and its fuzzer runtime" >&2
fi

warnings=()
[ -z "${ALIGNMENT_WARNINGS_AS_ERRORS:-}" ] || warnings=(-DALIGNMENT_WARNINGS_AS_ERRORS="$ALIGNMENT_WARNINGS_AS_ERRORS")
cmake -S "$root" -B "$build_dir" "${warnings[@]}" "$@" >/dev/null
targets=()
for t in ${ALIGNMENT_SETUP_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"
