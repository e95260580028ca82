#!/usr/bin/env bash
# Sets everything up, checks the sources' formatting first, builds and runs the tests twice: as shipped,
# and under AddressSanitizer with UndefinedBehaviorSanitizer and LeakSanitizer (halting on the first
# error); between the two, the program alone built with the Ninja Multi-Config generator and run, built
# and installed.
# Then, where clang and its fuzzer runtime can be had, a short fuzzing run of the configuration path,
# one of the record reader and one of the history's manifest reader in build-fuzz (skipped with a note
# otherwise). Last the Windows stage
# (scripts/windows-test.sh).
# Every build here fails on a compiler warning in the project's own code (ALIGNMENT_WARNINGS_AS_ERRORS).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export QT_QPA_PLATFORM=offscreen
export ALIGNMENT_WARNINGS_AS_ERRORS=ON
# Each stage's time, printed at the end.
times=()
mark=$SECONDS
stage_done() {
    times+=("$1 $((SECONDS - mark)) s")
    mark=$SECONDS
}

# The formatting first: a badly formatted source fails in seconds, before any build.
"$root/scripts/install-packages.sh" "format check" clang-format-14
"$root/scripts/format-check.sh"
stage_done formatting
ALIGNMENT_SETUP_FUZZ=1 "$root/scripts/setup.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure --parallel "$(nproc)")
stage_done "as shipped"

# The Ninja Multi-Config build of the program alone: the same output folders as above, and the install step.
"$root/tests/multi_config_check.sh" "$root/build-multi"
stage_done multi-config

"$root/scripts/setup.sh" "$root/build-asan" -DALIGNMENT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
# intercept_tls_get_addr=0: GCC 12's sanitizer runtime misreads what glibc 2.36's __tls_get_addr hands
# out for Qt's thread-local variables, and LeakSanitizer's check at exit then crashes on the bogus
# block ("Tracer caught signal 11" after "DTLS ... at 0x...17ef"). Without the interception that
# memory is not scanned: a leak can't hide there, at worst a block kept only there is reported.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:intercept_tls_get_addr=0
# Leaks are detected too; tests/lsan.supp suppresses only those of Qt and the system libraries.
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
(cd "$root/build-asan" && ctest --output-on-failure --parallel "$(nproc)")
stage_done sanitizers

fuzzer_probe='extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }'
if command -v clang >/dev/null && command -v clang++ >/dev/null &&
    echo "$fuzzer_probe" | clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
    ALIGNMENT_SETUP_TARGETS="config_fuzzer record_fuzzer manifest_fuzzer" "$root/scripts/setup.sh" "$root/build-fuzz" \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
    (cd "$root/build-fuzz" && ctest -L fuzz --output-on-failure)
else
    echo "Note: clang with its fuzzer runtime is not available; the fuzzing run is skipped."
fi
stage_done fuzzing

# Windows: the cross build, its whole suite under Wine, and the package in a fresh Wine prefix; skipped
# with a note where no MinGW-w64 prefix can be had.
"$root/scripts/windows-test.sh"
stage_done Windows
printf -v joined '%s, ' "${times[@]}"
echo "Test command passed: ${joined%, }."
