#!/usr/bin/env bash
# Soak test: runs the program on the simulated amplifier at a 10 ms refresh for a long time, headless,
# sampling resident memory and CPU time from /proc, then interrupts it and checks the normal shutdown.
# Not part of the test suite.
#
# Usage: scripts/soak.sh [--duration SECONDS] [--interval SECONDS] [--build DIR]
#   --duration  how long the program runs (default 3600)
#   --interval  time between samples (default 60)
#   --build     build directory whose bin/ folder is copied (default build)
# Prints one line per sample and a summary: start, end and peak RSS, growth, and CPU % of one core.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
duration=3600
interval=60
build="$root/build"
while (($#)); do
    case $1 in
    --duration) duration=$2; shift 2 ;;
    --interval) interval=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done
[ -x "$build/bin/alignment_view" ] || { echo "no program at $build/bin/alignment_view" >&2; exit 2; }

work=$(mktemp -d)
pid=""
cleanup_work() {
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
    rm -rf "$work"
}
trap cleanup_work EXIT

# A copy of the program and its resource directory, with an external configuration beside the program: the default one with
# a 10 ms refresh period.
mkdir "$work/bin"
cp "$build/bin/alignment_view" "$work/bin/"
cp -r "$build/bin/resources" "$work/bin/resources"
sed -E 's/^(\s*refresh_ms:)\s*[0-9]+/\1 10/' "$build/bin/resources/alignment_config.yaml" >"$work/bin/alignment_config.yaml"
grep -q 'refresh_ms: 10' "$work/bin/alignment_config.yaml" || { echo "could not set refresh_ms" >&2; exit 2; }

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
(cd "$work" && exec "$work/bin/alignment_view" >"$work/out" 2>"$work/err") &
pid=$!

ticks_per_second=$(getconf CLK_TCK)
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status"; }
hwm_kib() { awk '/^VmHWM:/ {print $2}' "/proc/$pid/status"; }
# utime + stime of the process, in clock ticks (fields 14 and 15 of /proc/pid/stat, after the name).
cpu_ticks() { sed -E 's/^.*\) //' "/proc/$pid/stat" | awk '{print $12 + $13}'; }

# Start-up is over once transmission has started; the first sample is taken then.
for _ in $(seq 1 300); do
    grep -q 'Transmission started.' "$work/out" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || { echo "the program ended during start-up:"; cat "$work/err"; exit 1; }
    sleep 0.1
done
sleep 2 # let the window settle before the first sample

start_time=$(date +%s.%N)
start_ticks=$(cpu_ticks)
start_rss=$(rss_kib)
peak_rss=$start_rss
prev_time=$start_time
prev_ticks=$start_ticks
printf '%8s %10s %12s\n' "elapsed" "RSS [KiB]" "CPU % (int.)"
printf '%8d %10d %12s\n' 0 "$start_rss" "-"
elapsed=0
while ((elapsed < duration)); do
    step=$((duration - elapsed < interval ? duration - elapsed : interval))
    sleep "$step"
    kill -0 "$pid" 2>/dev/null || { echo "the program ended on its own:"; cat "$work/out" "$work/err"; exit 1; }
    elapsed=$((elapsed + step))
    now=$(date +%s.%N)
    ticks=$(cpu_ticks)
    rss=$(rss_kib)
    ((rss > peak_rss)) && peak_rss=$rss
    cpu=$(awk -v t="$ticks" -v pt="$prev_ticks" -v n="$now" -v p="$prev_time" -v hz="$ticks_per_second" \
        'BEGIN {printf "%.1f", 100 * (t - pt) / hz / (n - p)}')
    printf '%8d %10d %12s\n' "$elapsed" "$rss" "$cpu"
    prev_time=$now
    prev_ticks=$ticks
done
end_rss=$(rss_kib)
hwm=$(hwm_kib)
cpu_total=$(awk -v t="$prev_ticks" -v st="$start_ticks" -v n="$prev_time" -v s="$start_time" -v hz="$ticks_per_second" \
    'BEGIN {printf "%.1f", 100 * (t - st) / hz / (n - s)}')

kill -INT "$pid"
status=0
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the program did not end within 10 s of the interrupt"
    status=1
else
    wait "$pid" || status=$?
    pid=""
fi

echo "--- summary (${duration} s at refresh_ms 10)"
echo "start RSS:  ${start_rss} KiB"
echo "end RSS:    ${end_rss} KiB"
echo "peak RSS:   ${peak_rss} KiB sampled, ${hwm} KiB high-water mark"
echo "growth:     $((end_rss - start_rss)) KiB"
echo "CPU:        ${cpu_total} % of one core on average"
echo "exit:       status ${status}, $(grep -c '^Cleaned up\. Done\.$' "$work/out") shutdown lines"
if [ -s "$work/err" ]; then
    echo "--- standard error"
    cat "$work/err"
fi
[ "$status" -eq 0 ] && [ "$(grep -c '^Cleaned up\. Done\.$' "$work/out")" -eq 2 ]
