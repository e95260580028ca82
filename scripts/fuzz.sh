#!/usr/bin/env bash
# Fuzzes the configuration path (parsing, then typed settings) with libFuzzer under ASan and UBSan.
# Builds the fuzzer with clang in build-fuzz unless --binary is given; installs clang and its fuzzer
# runtime from Debian's packages when they are missing.
#
# Usage: scripts/fuzz.sh [--seconds N] [--runs N] [--binary FILE] [--work DIR] [--replay]
#   --seconds N   stop after N seconds (default 60 unless --runs is given)
#   --runs N      stop after N executions
#   --work DIR    scratch directory for the growing corpus and any crash files (default build-fuzz/fuzz-work)
#   --replay      only run every finding in tests/fuzz/regressions once and stop
# One worker only, so the other core stays free. A finding is written as <work>/crash-*, timeout-* or
# leak-*; copy it into tests/fuzz/regressions/ under a name that says what it caught.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=""
runs=""
binary=""
work=""
replay=0
while (($#)); do
    case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --binary) binary=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --replay) replay=1; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done

if [ -z "$binary" ]; then
    ALIGNMENT_SETUP_FUZZ=1 ALIGNMENT_SETUP_TARGETS=config_fuzzer "$root/scripts/setup.sh" "$root/build-fuzz" \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
    binary=$root/build-fuzz/tests/fuzz/config_fuzzer
fi
[ -x "$binary" ] || { echo "no fuzzer binary at $binary" >&2; exit 2; }

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

if ((replay)); then
    findings=()
    for f in "$root"/tests/fuzz/regressions/*; do
        [ -f "$f" ] && [ "$(basename "$f")" != README.md ] && findings+=("$f")
    done
    ((${#findings[@]})) || { echo "no findings to replay"; exit 0; }
    exec "$binary" "${findings[@]}"
fi

work=${work:-"$root/build-fuzz/fuzz-work"}
mkdir -p "$work/corpus"
cp -n "$root"/tests/fuzz/corpus/* "$root"/tests/fuzz/regressions/* "$work/corpus/" 2>/dev/null || true
rm -f "$work/corpus/README.md"

limits=()
[ -n "$runs" ] && limits+=("-runs=$runs")
[ -n "$seconds" ] && limits+=("-max_total_time=$seconds")
((${#limits[@]})) || limits+=("-max_total_time=60")

# A configuration is a few kilobytes; 10 s for one input or 2 GiB of memory is a hang or a blow-up.
exec "$binary" "${limits[@]}" -timeout=10 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/corpus"
