#!/usr/bin/env bash
# The alignment adjustment by its keys in a real X window (Xvfb) on the simulated amplifier, held at
# 1600 µε: Ctrl+J opens the dialog; Alt+B captures the baseline; Alt+A, Alt+M and Alt+W give a trial
# move, Alt+T declares it once the simulated fixture has made it; Alt+F captures after it. The run's
# record then opens with the plan and criterion in force and holds baseline, advice, trial, after_move
# and advice in this order, with the trial's adjuster, amount and direction.
# Usage: real_adjustment_test.sh <alignment_view>
set -uo pipefail
program=$1
x_session="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/x_session.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
# shellcheck source=x_session.sh
source "$X_SESSION"
program=$1; work=$2
unset QT_QPA_PLATFORM
cd "$work" || exit 2
printf 'load 1600\norientation 0\n' >"$work/control.txt"
MEGSV86SIM_FAULTS="$work/control.txt" "$program" >"$work/out" 2>"$work/err" &
pid=$!
fail() { echo "$1"; kill -9 "$pid"; exit 2; }
window=$(await_window "Bending vectors" 30) || fail "the window did not appear"
xdotool key --clearmodifiers ctrl+j
dialog=$(await_window "Alignment adjustment" 10) || fail "ctrl+j opened no adjustment dialog"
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
quit_program "$window" "$pid" || fail "the program is still running after ctrl+q"
SESSION
chmod +x "$work/session.sh"

result=$(X_SESSION="$x_session" xvfb-run -a -s "-screen 0 1400x800x24" "$work/session.sh" "$program" "$work")
echo "$result"
record=$(ls "$work"/alignment_run_*.csv 2>/dev/null | head -n 1)
echo "--- record"; [ -n "$record" ] && cat "$record"
echo "--- standard error"; cat "$work/err"
[ "$result" = "exit status 0" ] || exit 1
[ -n "$record" ] || { echo "no record written"; exit 1; }
# The events in order, and the trial's cells, read by their columns' names as a CSV reader does.
read_record() {
    python3 - "$record" <<'PY'
import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.DictReader(f))
print(' '.join(row['event'] for row in rows))
print(','.join(next(r for r in rows if r['event'] == 'trial')[c] for c in ('adjuster', 'amount', 'toward_deg')))
PY
}
read=$(read_record) || { echo "the record could not be read"; exit 1; }
events=$(sed -n 1p <<<"$read")
[ "$events" = "plan criterion baseline advice trial after_move advice" ] || { echo "events: $events"; exit 1; }
trial=$(sed -n 2p <<<"$read")
[ "$trial" = "concentricity,0.1,0.0" ] || { echo "trial cells: $trial"; exit 1; }
echo "keyboard flow recorded"
