#!/usr/bin/env bash
# Fuzzes the configuration path (parsing, then typed settings), the record reader or the history's
# manifest reader with libFuzzer under ASan and UBSan. Builds the fuzzer with clang in build-fuzz unless
# --binary is given; installs clang and its fuzzer runtime from Debian's packages when they are missing.
#
# Usage: scripts/fuzz.sh [--fuzzer NAME] [--seconds N] [--runs N] [--binary FILE] [--work DIR] [--replay]
#   --fuzzer NAME config_fuzzer (the default: the configuration path), record_fuzzer (the record
#                 reader) or manifest_fuzzer (the history's manifests); its seeds and findings are
#                 tests/fuzz/corpus and regressions, tests/fuzz/record_corpus and record_regressions, or
#                 tests/fuzz/manifest_corpus and manifest_regressions
#   --seconds N   stop after N seconds (default 60 unless --runs is given)
#   --runs N      stop after N executions
#   --work DIR    scratch directory for the growing corpus and any crash files (default
#                 build-fuzz/fuzz-work, build-fuzz/record-fuzz-work or build-fuzz/manifest-fuzz-work)
#   --replay      only run every finding in the fuzzer's regressions folder once and stop
# One worker only, so the other core stays free. A finding is written as <work>/crash-*, timeout-* or
# leak-*; copy it into the fuzzer's regressions folder under a name that says what it caught.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=""
runs=""
fuzzer=config_fuzzer
binary=""
work=""
replay=0
while (($#)); do
    case $1 in
    --fuzzer) fuzzer=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --binary) binary=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --replay) replay=1; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done

case $fuzzer in
config_fuzzer) seeds=corpus findings_dir=regressions default_work=fuzz-work max_len=8192 ;;
record_fuzzer) seeds=record_corpus findings_dir=record_regressions default_work=record-fuzz-work max_len=16384 ;;
manifest_fuzzer) seeds=manifest_corpus findings_dir=manifest_regressions default_work=manifest-fuzz-work max_len=16384 ;;
*) echo "unknown fuzzer: $fuzzer" >&2; exit 2 ;;
esac

if [ -z "$binary" ]; then
    ALIGNMENT_SETUP_FUZZ=1 ALIGNMENT_SETUP_TARGETS=$fuzzer "$root/scripts/setup.sh" "$root/build-fuzz" \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
    binary=$root/build-fuzz/tests/fuzz/$fuzzer
fi
[ -x "$binary" ] || { echo "no fuzzer binary at $binary" >&2; exit 2; }

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

if ((replay)); then
    findings=()
    for f in "$root/tests/fuzz/$findings_dir"/*; do
        [ -f "$f" ] && [ "$(basename "$f")" != README.md ] && findings+=("$f")
    done
    ((${#findings[@]})) || { echo "no findings to replay"; exit 0; }
    exec "$binary" "${findings[@]}"
fi

work=${work:-"$root/build-fuzz/$default_work"}
mkdir -p "$work/corpus"
cp -n "$root/tests/fuzz/$seeds"/* "$root/tests/fuzz/$findings_dir"/* "$work/corpus/" 2>/dev/null || true
rm -f "$work/corpus/README.md"

limits=()
[ -n "$runs" ] && limits+=("-runs=$runs")
[ -n "$seconds" ] && limits+=("-max_total_time=$seconds")
((${#limits[@]})) || limits+=("-max_total_time=60")

# A configuration, a record or a manifest is a few kilobytes; 10 s for one input or 2 GiB of memory is
# a hang or a blow-up.
exec "$binary" "${limits[@]}" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/corpus"
