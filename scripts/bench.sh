#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench unless another directory is given) and runs them all,
# headless, printing the figures. Not part of the test suite; the machine should be otherwise idle.
#
# Usage: scripts/bench.sh [--build DIR] [--repetitions N] [--cpu-seconds S] [--skip-memory]
#   --build DIR        build directory (default build-bench)
#   --repetitions N    repetitions of the tick and start-up benchmarks; medians are reported (default 10)
#   --cpu-seconds S    length of the live run at a 10 ms refresh (default 20)
#   --skip-memory      leave out the 100,000-tick memory run (about two minutes)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-bench"
repetitions=10
cpu_seconds=20
memory=1
while (($#)); do
    case $1 in
    --build) build=$2; shift 2 ;;
    --repetitions) repetitions=$2; shift 2 ;;
    --cpu-seconds) cpu_seconds=$2; shift 2 ;;
    --skip-memory) memory=0; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DALIGNMENT_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel 2 --target tick_bench memory_bench startup_probe startup_bench alignment_view

export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
pid=""
cleanup_work() {
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
    rm -rf "$work"
}
trap cleanup_work EXIT

# Copies of the output folder, so the probe finds its resource directory beside it as the program
# would: one as shipped (start-up), one with an external configuration at a 10 ms refresh.
for folder in shipped fast; do
    mkdir -p "$work/$folder"
    cp "$build/bin/alignment_view" "$build/bench/startup_probe" "$work/$folder/"
    cp -r "$build/bin/resources" "$work/$folder/resources"
done
sed -E 's/^(\s*refresh_ms:)\s*[0-9]+/\1 10/' "$build/bin/resources/alignment_config.yaml" >"$work/fast/alignment_config.yaml"
grep -q 'refresh_ms: 10' "$work/fast/alignment_config.yaml" || { echo "could not set refresh_ms" >&2; exit 2; }

quiet() { grep -v -e 'propagateSizeHints' -e 'XDG_RUNTIME_DIR' || true; }

echo "=== 1. One tick with its repaint (median of $repetitions)"
"$build/bench/tick_bench" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
    --benchmark_min_time=1 2> >(quiet >&2)

echo
echo "=== 2. Start-up to the first painted window (median of $repetitions, 10 runs each)"
"$build/bench/startup_bench" "$work/shipped/startup_probe" --benchmark_repetitions="$repetitions" \
    --benchmark_report_aggregates_only=true 2> >(quiet >&2)

echo
echo "=== 3. The whole program at a 10 ms refresh on the simulated amplifier, ${cpu_seconds} s"
# From inside (the probe: ticks through the refresh timer, after a 1 s warm-up) ...
(cd "$work/fast" && "$work/fast/startup_probe" --run "$cpu_seconds" 2>/dev/null) | grep '^probe ' | sed 's/^probe /  probe: /'
# ... and from outside, the program itself: CPU time over its whole life from /proc/<pid>/stat.
clock_ticks=$(getconf CLK_TCK)
(cd "$work/fast" && exec "$work/fast/alignment_view" >/dev/null 2>&1) &
pid=$!
sleep 1
cpu_ticks() { sed -E 's/^.*\) //' "/proc/$pid/stat" | awk '{print $12 + $13}'; }
start_ticks=$(cpu_ticks)
start_time=$(date +%s.%N)
sleep "$cpu_seconds"
end_ticks=$(cpu_ticks)
end_time=$(date +%s.%N)
hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
kill -INT "$pid"
wait "$pid" || true
pid=""
awk -v t0="$start_ticks" -v t1="$end_ticks" -v s0="$start_time" -v s1="$end_time" -v hz="$clock_ticks" -v hwm="$hwm" \
    'BEGIN {printf "  alignment_view: cpu_percent_of_one_core %.2f over %.1f s (from 1 s after start), VmHWM %.1f MiB\n", 100 * (t1 - t0) / hz / (s1 - s0), s1 - s0, hwm / 1024}'

if ((memory)); then
    echo
    echo "=== 4. Memory over 100,000 ticks with their repaint"
    "$build/bench/memory_bench" 2> >(quiet >&2)
fi
