#!/usr/bin/env bash
# A verification run that outlives the program, by its keys in a real X window (Xvfb) on the simulated
# amplifier: plan "Upright and inverted, each at 0° and 180°" against the "Fatigue tests" 5 % criterion,
# a zero at no load and three of the four captures at 1600 µε held (the fixture's adjusters moved half
# way back first, so that the frame's bending stands clear of the limit); then the program is killed
# with SIGKILL. Started again: Ctrl+R, Alt+F, the record's path typed into the file dialog and Return;
# the fourth capture and Save report. Page 1 of the report (pdftotext) says PASS, and the record holds
# the run's events with the reopened line before the last capture.
# Usage: real_reopen_test.sh <alignment_view>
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
control="$work/control.txt"
printf 'load 0\norientation 0\ninvert off\nadjust concentricity 0.135 toward 81\nadjust angularity 0.053 toward 120\n' >"$control"
pid=
fail() { echo "$1"; [ -n "$pid" ] && kill -9 "$pid"; exit 2; }
key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
# Starts the program, waits for its window and opens the verification dialog with Ctrl+R.
start() {
    MEGSV86SIM_FAULTS="$control" "$program" >>"$work/out" 2>>"$work/err" &
    pid=$!
    window=$(await_window "Bending vectors" 30) || fail "the window did not appear"
    xdotool key --clearmodifiers ctrl+r
    dialog=$(await_window "Verification run" 10) || fail "ctrl+r opened no verification dialog"
}
# Holds the simulated probe as the next line says, and lets the display follow.
hold() { echo "$1" >>"$control"; sleep 1.5; }
capture() { key alt+c; sleep 1.8; }

start
key alt+t ctrl+a; xdotool type "1.0"; key Tab
key alt+n End
key alt+i End
key alt+z; sleep 1.8
hold "load 1600"
key alt+l; xdotool type "1600"
capture                                  # upright 0°
hold "orientation 180"
key alt+o Home Down Down
capture                                  # upright 180°
hold "invert on"
key alt+e End
capture                                  # inverted 180°
kill -9 "$pid"; wait "$pid" 2>/dev/null; pid=
record=$(ls "$work"/alignment_run_*.csv | head -n 1)
[ -n "$record" ] || fail "no record after the kill"

start
key alt+f
files=$(await_window "Open run file" 10) || fail "alt+f opened no file dialog"
sleep 0.3
xdotool type "$record"; key Return
sleep 1
xdotool windowfocus --sync "$dialog"
key alt+t ctrl+a; xdotool type "1.0"; key Tab
hold "orientation 0"
key alt+l; xdotool type "1600"
key alt+o Home
key alt+e End
capture                                  # inverted 0°
key alt+r; sleep 1.5
key Return                               # the "Saved" box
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
events=$(python3 - "$record" <<'PY'
import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.DictReader(f))
print(' '.join(row['event'].split(' ')[0] for row in rows))
PY
) || { echo "the record could not be read"; exit 1; }
case "$events" in
  # the plan and criterion lines come at the first event; a choice changed after it adds a line
  "plan criterion zero capture capture capture reopened capture") ;;
  *) echo "events: $events"; exit 1 ;;
esac
pdf=$(ls "$work"/alignment_report_*.pdf 2>/dev/null | head -n 1)
[ -n "$pdf" ] || { echo "no report saved"; exit 1; }
page1=$(pdftotext -f 1 -l 1 "$pdf" -)
echo "--- page 1"; echo "$page1"
grep -qx "PASS" <<<"$page1" || { echo "page 1 does not say PASS"; exit 1; }
grep -q "Fatigue tests" <<<"$page1" || { echo "page 1 does not name the criterion"; exit 1; }
echo "the run went on after the kill and passed"
