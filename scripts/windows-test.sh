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
# Qt's `windows` platform plugin needs a display; the suite runs with it on one Xvfb server. Now and
# then Wine fails to start one of the many test processes, which then ends at once with no output at
# all; such a test is run a second time. A test that fails twice fails the stage.
xvfb-run -a -s "-screen 0 1400x700x24" \
    ctest --test-dir "$root/build-win" --output-on-failure --parallel "$(nproc)" --repeat until-pass:2
tested=$SECONDS
"$root/scripts/package-windows.sh"
"$root/tests/windows/package_test.sh" "$root/dist/alignment_view-win64.zip"
echo "Windows stage: cross build $((built - start)) s, tests under Wine $((tested - built)) s," \
    "package and its test $((SECONDS - tested)) s."
