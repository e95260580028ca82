#!/usr/bin/env bash
# Installs what the build needs from Debian's packages (only what is missing), then builds.
# Usage: scripts/setup.sh [build-dir] [extra cmake arguments...]
# ALIGNMENT_SETUP_FUZZ=1 also installs clang and its fuzzer runtime (for scripts/fuzz.sh); a failure
# to install them is only a warning. ALIGNMENT_SETUP_TARGETS="t1 t2" builds only those targets.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-"$root/build"}
shift || true

packages=(
    build-essential cmake pkg-config
    qt6-base-dev libgl-dev libegl-dev
    libyaml-cpp-dev libfmt-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xdotool fonts-dejavu-core
    clang-format
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing missing packages: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "${ALIGNMENT_SETUP_FUZZ:-0}" = 1 ]; then
    fuzz_missing=()
    for p in clang clang-14 libclang-rt-14-dev; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || fuzz_missing+=("$p")
    done
    if ((${#fuzz_missing[@]})); then
        echo "Installing fuzzing packages: ${fuzz_missing[*]}"
        sudo_cmd=()
        [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
        { "${sudo_cmd[@]}" apt-get update -qq &&
            DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
                "${fuzz_missing[@]}"; } || echo "warning: could not install ${fuzz_missing[*]}" >&2
    fi
fi

cmake -S "$root" -B "$build_dir" "$@" >/dev/null
targets=()
for t in ${ALIGNMENT_SETUP_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"
