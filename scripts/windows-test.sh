#!/usr/bin/env bash
# The Windows stage of the test command: the cross build with MinGW-w64 (build-win/), its whole test
# suite under Wine on an X display (Xvfb), then the package (dist/alignment_view-win64.zip) unpacked
# and run in a fresh Wine prefix. Where no MinGW-w64 prefix can be had, one line says so and the stage
# is skipped; where one can, every failure fails the stage.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# A compiler warning fails the cross build, as it fails every build of the test command.
export ALIGNMENT_WARNINGS_AS_ERRORS=ON
if ! "$root/scripts/windows-prefix-cache.sh" --available; then
    echo "Note: the Windows stage is skipped: no MinGW-w64 prefix (put mingw-prefix.tar.xz in ../shared/windows/, or run scripts/windows-prefix.sh)."
    exit 0
fi
start=$SECONDS
"$root/scripts/windows-setup.sh"
built=$SECONDS
# Qt's `windows` platform plugin needs a display; the suite runs with it on one Xvfb server, in one Wine
# session (build-win/wine_session.sh, from tests/windows/wine_session.sh.in): the prefix set up, and
# Wine's own processes (its server, services, the desktop) started with the font list loaded before
# the first test, so that none is started by a test program and holds its output open. The tests
# that need the keyboard focus or an active window run one at a time (RUN_SERIAL under Wine, see
# tests/CMakeLists.txt). Every test has a timeout: 240 s unless its own says more and why. Wine's
# debugger is off in the prefix, so a crash fails its test at once. Now and then Wine fails to start
# one of the many test processes, which then ends at once with no output at all: the runner
# (tests/windows/wine_run.sh.in) runs only such a process a second time, and every second run is
# listed below with why. The runner waits for a program's output at most 5 s beyond the program's
# end; a process that held it open longer is listed below too. A test that fails for any other
# reason fails the stage.
second_runs="$root/build-win/wine_second_runs.log"
held_outputs="$root/build-win/wine_held_outputs.log"
rm -f "$second_runs" "$held_outputs"
status=0
xvfb-run -a -s "-screen 0 1400x700x24" "$root/build-win/wine_session.sh" \
    ctest --test-dir "$root/build-win" --output-on-failure --parallel "$(nproc)" --timeout 240 || status=$?
if [ -s "$second_runs" ]; then
    echo "Run a second time under Wine ($(wc -l <"$second_runs") test processes):"
    sed 's/^/  /' "$second_runs"
else
    echo "No test process under Wine was run a second time."
fi
if [ -s "$held_outputs" ]; then
    echo "Output held open after the program ended, by a process it left behind ($(wc -l <"$held_outputs") test processes):"
    sed 's/^/  /' "$held_outputs"
fi
[ "$status" -eq 0 ] || exit "$status"
tested=$SECONDS
"$root/scripts/package-windows.sh"
"$root/tests/windows/package_test.sh" "$root/dist/alignment_view-win64.zip"
echo "Windows stage: cross build $((built - start)) s, tests under Wine $((tested - built)) s," \
    "package and its test $((SECONDS - tested)) s."
