#!/usr/bin/env bash
# The build under a multi-config generator (Ninja Multi-Config; Visual Studio's is one too): only the
# program and the simulated amplifier, in its Release configuration. The program must land in bin/
# and the library in bin/resources/, as in every other build, and must find both when started from a
# fresh directory: "Transmission started." on the simulated amplifier, then on SIGINT status 0 with
# "Cleaned up. Done." last. The same for the folder that `cmake --install` lays out.
# Usage: tests/multi_config_check.sh [build-dir]       (default: build-multi/)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-"$root/build-multi"}
config=Release
work=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT

ALIGNMENT_SETUP_TARGETS="alignment_view megsv86_sim" "$root/scripts/setup.sh" "$build" \
    -G "Ninja Multi-Config" -DCMAKE_DEFAULT_BUILD_TYPE=$config -DALIGNMENT_BUILD_TESTS=OFF

fail() {
    echo "multi-config check: $*" >&2
    exit 1
}

# Starts the program in $1 from a fresh working directory, waits for the start of transmission,
# interrupts it and checks how it ended.
run_from_fresh_dir() {
    local folder=$1 run
    run=$(mktemp -d "$work/run.XXXX")
    (cd "$run" && QT_QPA_PLATFORM=offscreen exec "$folder/alignment_view" >"$run/out" 2>"$run/err") &
    pid=$!
    for _ in $(seq 1 300); do
        grep -qx 'Transmission started\.' "$run/out" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if ! grep -qx 'Transmission started\.' "$run/out"; then
        cat "$run/out" "$run/err" >&2
        fail "$folder/alignment_view did not start transmission"
    fi
    # SIGINT once the program catches it (the window's handler, installed after the amplifier's start):
    # an earlier one ends the program by the signal after releasing the amplifier.
    for _ in $(seq 1 300); do
        (($(printf '%d' "0x$(sed -n 's/^SigCgt:\s*//p' "/proc/$pid/status" 2>/dev/null || echo 0)") & 2)) && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -INT "$pid"
    local status=0
    for _ in $(seq 1 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "$folder/alignment_view still runs 20 s after SIGINT"
    wait "$pid" || status=$?
    pid=
    [ "$status" -eq 0 ] || { cat "$run/out" "$run/err" >&2; fail "$folder/alignment_view ended with status $status"; }
    [ "$(tail -n 1 "$run/out")" = "Cleaned up. Done." ] || { cat "$run/out" >&2; fail "no \"Cleaned up. Done.\" at the end"; }
    echo "  $folder/alignment_view: transmission started, SIGINT, status 0, \"Cleaned up. Done.\""
}

# Lists the regular files under $1, relative to it, sorted.
layout() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }

expected="alignment_view
resources/alignment_config.yaml
resources/libMEGSV86sim.so"

echo "Multi-config build ($config) in ${build#"$root/"}:"
for f in $expected; do
    [ -f "$build/bin/$f" ] || fail "bin/$f is missing (per-configuration output folder?)"
done
[ ! -e "$build/bin/$config" ] && [ ! -e "$build/bin/resources/$config" ] || fail "a per-configuration folder in bin/"
run_from_fresh_dir "$build/bin"

cmake --install "$build" --config $config --prefix "$work/installed" >/dev/null
[ "$(layout "$work/installed")" = "$expected" ] || { layout "$work/installed" >&2; fail "the installed folder differs"; }
run_from_fresh_dir "$work/installed"
echo "multi-config check passed"
