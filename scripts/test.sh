#!/usr/bin/env bash
# Sets everything up, builds and runs the tests twice: as shipped, and under
# AddressSanitizer with UndefinedBehaviorSanitizer (halting on the first error).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export QT_QPA_PLATFORM=offscreen

"$root/scripts/setup.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure --parallel "$(nproc)")

"$root/scripts/setup.sh" "$root/build-asan" -DALIGNMENT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
(cd "$root/build-asan" && ctest --output-on-failure --parallel "$(nproc)")
