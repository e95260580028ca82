#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench unless another directory is given) and runs them all,
# headless, printing the figures. Not part of the test suite; the machine should be otherwise idle.
#
# Usage: scripts/bench.sh [--build DIR] [--scales LIST] [--repetitions N] [--cpu-seconds S] [--x11-runs N]
#                         [--x11-seconds S] [--skip-memory] [--skip-callgrind]
#   --build DIR        build directory (default build-bench)
#   --scales LIST      display scales (QT_SCALE_FACTOR) for the tick, the instruction counts and the runs on
#                      Xvfb, separated by spaces (default "1 1.25 1.5": 100 %, 125 %, 150 %)
#   --repetitions N    repetitions of the tick and start-up benchmarks; medians are reported (default 10)
#   --cpu-seconds S    length of the live run at a 10 ms refresh (default 20)
#   --x11-runs N       runs of the whole program on Xvfb, alternating with the Qt floor program
#                      (bench/qt_floor: an empty window, and one with a changing label); medians and
#                      spread are reported (default 7)
#   --x11-seconds S    length of each of those runs after a 1 s warm-up (default 10)
#   --skip-memory      leave out the 100,000-tick memory run (about two minutes)
#   --skip-callgrind   leave out the instructions per tick (callgrind, when valgrind is installed)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-bench"
repetitions=10
cpu_seconds=20
memory=1
callgrind=1
scales="1 1.25 1.5"
x11_runs=7
x11_seconds=10
while (($#)); do
    case $1 in
    --build) build=$2; shift 2 ;;
    --scales) scales=$2; shift 2 ;;
    --repetitions) repetitions=$2; shift 2 ;;
    --cpu-seconds) cpu_seconds=$2; shift 2 ;;
    --x11-runs) x11_runs=$2; shift 2 ;;
    --x11-seconds) x11_seconds=$2; shift 2 ;;
    --skip-memory) memory=0; shift ;;
    --skip-callgrind) callgrind=0; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DALIGNMENT_BUILD_BENCH=ON >/dev/null
build=$(cd "$build" && pwd) # some runs below start from another directory
cmake --build "$build" --parallel 2 --target tick_bench tick_count adjustment_ticks memory_bench startup_probe startup_bench x11_run qt_floor alignment_view report_bench

export QT_QPA_PLATFORM=offscreen
adjustment_short=50
adjustment_long=150
work=$(mktemp -d)
pid=""
xvfb_pid=""
cleanup_work() {
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
    [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null && kill -TERM "$xvfb_pid"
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

echo "=== 1. One tick with its repaint (median of $repetitions), at each display scale"
for scale in $scales; do
    echo "--- at QT_SCALE_FACTOR=$scale"
    QT_SCALE_FACTOR=$scale "$build/bench/tick_bench" --benchmark_repetitions="$repetitions" \
        --benchmark_report_aggregates_only=true --benchmark_min_time=1 2> >(quiet >&2)
done

if ((callgrind)) && command -v valgrind >/dev/null; then
    echo
    echo "=== 1b. Instructions per tick (callgrind: the instructions of 150 ticks less those of 50, over 100)"
    instructions() { # scale, ticks, tick_count's options
        local scale=$1 ticks=$2
        shift 2
        (cd "$work" && QT_SCALE_FACTOR=$scale valgrind --tool=callgrind --callgrind-out-file=/dev/null \
            "$build/bench/tick_count" "$ticks" "$@" 2>&1 >/dev/null) |
            sed -n -E 's/^==[0-9]+== Collected : ([0-9]+)$/\1/p'
    }
    for scale in $scales; do
        for range in moving fixed; do
            options=()
            [ "$range" = fixed ] && options=(--fixed-range)
            short=$(instructions "$scale" 50 "${options[@]}")
            long=$(instructions "$scale" 150 "${options[@]}")
            awk -v s="$scale" -v r="$range" -v a="$short" -v b="$long" \
                'BEGIN {printf "  scale %-5s range %-7s %6.2f M instructions per tick\n", s, r, (b - a) / 100 / 1e6}'
        done
    done
fi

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

echo
echo "=== 4. The whole program on an X server (Xvfb) at a 10 ms refresh: median [min-max] of $x11_runs runs"
# Each run: process spawn to its mapped window, then CPU over ${x11_seconds} s after a 1 s warm-up, then
# peak memory; measured from outside the process by x11_run. Each run of the program is followed by
# one of the Qt floor program in both its modes, so that all three see the same machine; the display
# scales take turns within each round too, and the floor runs at the program's scale.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 2; }
display=":$(cat "$work/display")"
x11() { # results file, display scale, program and its arguments
    local results=$1 scale=$2
    shift 2
    (cd "$work/fast" && DISPLAY=$display QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale X11_RUN_SERVER_PID=$xvfb_pid \
        "$build/bench/x11_run" "$x11_seconds" "$@" 2>/dev/null) | grep '^x11 ' >>"$results" || true
}
for _ in $(seq "$x11_runs"); do
    for scale in $scales; do
        x11 "$work/x11.program.$scale" "$scale" "$work/fast/alignment_view"
        x11 "$work/x11.empty.$scale" "$scale" "$build/bench/qt_floor"
        x11 "$work/x11.label.$scale" "$scale" "$build/bench/qt_floor" --label
    done
done
median_of() { # key, results file
    { grep "^x11 $1 " "$2" || true; } | awk '{print $3}' | sort -g |
        awk '{v[NR] = $1} END { if (NR == 0) print "nan"; else print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
summary() { # key, unit, target text, results file
    { grep "^x11 $1 " "$4" || true; } | awk '{print $3}' | sort -g |
        awk -v key="$1" -v unit="$2" -v target="$3" '{v[NR] = $1} END {
            if (NR == 0) { printf "  %-18s no result\n", key; exit }
            m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf "  %-18s %8.1f %s  [%.1f-%.1f] over %d runs", key, m, unit, v[1], v[NR], NR
            if (target != "") printf "   target %s", target
            printf "\n" }'
}
for scale in $scales; do
    echo "--- at QT_SCALE_FACTOR=$scale"
    echo "  This program:"
    summary map_ms ms "<= 50 ms" "$work/x11.program.$scale"
    summary cpu_percent "% of one core" "<= 3 %" "$work/x11.program.$scale"
    summary cpu_us_per_period "us per 10 ms tick" "<= 300 us" "$work/x11.program.$scale"
    summary switches_per_period "context switches per 10 ms tick" "" "$work/x11.program.$scale"
    summary server_cpu_percent "% of one core (the X server meanwhile)" "" "$work/x11.program.$scale"
    summary total_cpu_percent "% of one core (both)" "" "$work/x11.program.$scale"
    summary vmhwm_kib KiB "<= 32768 KiB (32 MiB)" "$work/x11.program.$scale"
    # What Qt itself costs there: the floor under the figures above.
    for floor in empty label; do
        case $floor in
        empty) echo "  Qt floor, an empty window of the program's size with a 10 ms timer:" ;;
        label) echo "  Qt floor, the same with one label whose two lines change 50 times a second:" ;;
        esac
        summary cpu_percent "% of one core" "" "$work/x11.$floor.$scale"
        summary cpu_us_per_period "us per 10 ms tick" "" "$work/x11.$floor.$scale"
        summary switches_per_period "context switches per 10 ms tick" "" "$work/x11.$floor.$scale"
        summary server_cpu_percent "% of one core (the X server meanwhile)" "" "$work/x11.$floor.$scale"
        summary total_cpu_percent "% of one core (both)" "" "$work/x11.$floor.$scale"
        summary vmhwm_kib KiB "" "$work/x11.$floor.$scale"
    done
    awk -v p="$(median_of cpu_percent "$work/x11.program.$scale")" \
        -v f="$(median_of cpu_percent "$work/x11.label.$scale")" \
        -v pt="$(median_of total_cpu_percent "$work/x11.program.$scale")" \
        -v ft="$(median_of total_cpu_percent "$work/x11.label.$scale")" \
        'BEGIN { if (f > 0) printf "  program CPU over the one-label floor (medians): %.2f times   target <= 1.3\n", p / f
                 if (ft > 0) printf "  the same with the X server'"'"'s CPU counted for each: %.2f times\n", pt / ft }'
done
# The refresh rate the program reaches there, from inside (the probe counts timer ticks).
for scale in $scales; do
    (cd "$work/fast" && DISPLAY=$display QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale \
        "$work/fast/startup_probe" --run "$x11_seconds" 2>/dev/null) |
        grep -e '^probe ticks_per_second' -e '^probe cpu_ms_per_tick' | sed "s/^probe /  probe on Xvfb at $scale: /"
done
kill -TERM "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""

echo
echo "=== 4b. Saving a report: document, PDF, CSV and workbook for 20, 200 and 1,000 captures; pagination alone"
"$build/bench/report_bench" --benchmark_min_time=1 2> >(quiet >&2)

if ((memory)); then
    echo
    echo "=== 5. Memory over 100,000 ticks with their repaint"
    "$build/bench/memory_bench" 2> >(quiet >&2)
fi

echo
echo "=== 6. Instructions per fixed-range tick with the adjustment dialog never opened, closed, open"
echo "      (callgrind: $adjustment_long ticks less $adjustment_short, over the difference)"
if command -v valgrind >/dev/null; then
    for mode in never closed open; do
        for ticks in "$adjustment_short" "$adjustment_long"; do
            valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.$mode.$ticks" \
                "$build/bench/adjustment_ticks" "$mode" "$ticks" >/dev/null 2>&1
        done
        total() { grep -E '^(summary|totals):' "$work/callgrind.$mode.$1" | head -n 1 | awk '{print $2}'; }
        awk -v a="$(total "$adjustment_short")" -v b="$(total "$adjustment_long")" -v n="$((adjustment_long - adjustment_short))" \
            -v mode="$mode" 'BEGIN { printf "  dialog %-6s %.3f M instructions per tick\n", mode, (b - a) / n / 1e6 }'
    done
else
    echo "  valgrind is not installed: skipped"
fi
