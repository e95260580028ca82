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
trap 'rm -rf "$work"' EXIT

ALIGNMENT_SETUP_TARGETS="alignment_view megsv86_sim" "$root/scripts/setup.sh" "$build" \
    -G "Ninja Multi-Config" -DCMAKE_DEFAULT_BUILD_TYPE=$config -DALIGNMENT_BUILD_TESTS=OFF

fail() {
    echo "multi-config check: $*" >&2
    exit 1
}

# Starts the program in $1 from a fresh working directory, interrupts it and checks how it ended.
run_from_fresh_dir() { "$root/tests/program_start_check.sh" "$1" "multi-config check"; }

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
