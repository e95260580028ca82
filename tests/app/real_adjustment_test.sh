#!/usr/bin/env bash
# The alignment adjustment by its keys in a real X window (Xvfb) on the simulated amplifier, held at
# 1600 µε: Ctrl+J opens the dialog; Alt+B captures the baseline; Alt+A, Alt+M and Alt+W give a trial
# move, Alt+T declares it once the simulated fixture has made it; Alt+F captures after it. The run's
# record then holds baseline, advice, trial, after_move and advice in this order, with the trial's
# adjuster, amount and direction.
# Usage: real_adjustment_test.sh <alignment_view>
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
program=$1; work=$2
unset QT_QPA_PLATFORM
cd "$work" || exit 2
printf 'load 1600\norientation 0\n' >"$work/control.txt"
MEGSV86SIM_FAULTS="$work/control.txt" "$program" >"$work/out" 2>"$work/err" &
pid=$!
fail() { echo "$1"; kill -9 "$pid"; exit 2; }
if ! window=$(timeout 30 xdotool search --sync --onlyvisible --name "Bending vectors" | head -n 1) || [ -z "$window" ]; then
    fail "the window did not appear"
fi
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+j
if ! dialog=$(timeout 10 xdotool search --sync --onlyvisible --name "Alignment adjustment" | head -n 1) || [ -z "$dialog" ]; then
    fail "ctrl+j opened no adjustment dialog"
fi
xdotool windowfocus --sync "$dialog"
key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
# The capture time 2 s, then the baseline.
key alt+i ctrl+a; xdotool type "2.0"; key Tab
key alt+b; sleep 3
# The trial move: the fixture moves, then the operator tells the tool.
echo "adjust concentricity 0.1 toward 0" >>"$work/control.txt"
sleep 1.5
key alt+a; key Home
key alt+m; xdotool type "0.1"
key alt+w; xdotool type "0"
key alt+t
key alt+f; sleep 3
xdotool key --clearmodifiers Escape
sleep 0.5
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+q
for _ in $(seq 1 150); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program is still running after ctrl+q"
wait "$pid"
echo "exit status $?"
SESSION
chmod +x "$work/session.sh"

result=$(xvfb-run -a -s "-screen 0 1400x800x24" "$work/session.sh" "$program" "$work")
echo "$result"
record=$(ls "$work"/alignment_run_*.csv 2>/dev/null | head -n 1)
echo "--- record"; [ -n "$record" ] && cat "$record"
echo "--- standard error"; cat "$work/err"
[ "$result" = "exit status 0" ] || exit 1
[ -n "$record" ] || { echo "no record written"; exit 1; }
# The events in order, and the trial's cells.
events=$(tail -n +2 "$record" | cut -d, -f2 | tr -d '\r' | paste -sd' ')
[ "$events" = "baseline advice trial after_move advice" ] || { echo "events: $events"; exit 1; }
# The adjuster, amount and toward_deg cells, found by their names in the header.
trial=$(tr -d '\r' <"$record" | awk -F, 'NR == 1 { for (i = 1; i <= NF; ++i) if ($i == "adjuster") c = i }
    $2 == "trial" { print $c "," $(c + 1) "," $(c + 2) }')
[ "$trial" = "concentricity,0.1,0.0" ] || { echo "trial cells: $trial"; exit 1; }
echo "keyboard flow recorded"
