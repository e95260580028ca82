#!/usr/bin/env bash
# The program in a real X window (Xvfb) on the simulated amplifier: the given key closes the window,
# the program ends with status 0 and prints the two shutdown lines.
# Usage: real_window_test.sh <alignment_view> <key, as xdotool names it> [launcher]
# The launcher, when given, starts the program (the Windows build: the Wine wrapper).
set -uo pipefail
program=$1
key=$2
launcher=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
x_session="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/x_session.sh"

cat >"$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
program=$1; key=$2; work=$3; launcher=$4
# shellcheck source=x_session.sh
source "$X_SESSION"
unset QT_QPA_PLATFORM
$launcher "$program" >"$work/out" 2>"$work/err" &
pid=$!
# The window is found by its title once it is mapped; give a slow (sanitized) start its time.
if ! window=$(find_window "Bending vectors" 30); then
    echo "the window did not appear"; kill -9 "$pid"; exit 2
fi
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers "$key"
for _ in $(seq 1 150); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the program is still running after $key"; kill -9 "$pid"; exit 2
fi
wait "$pid"
echo "exit status $?"
SESSION
chmod +x "$work/session.sh"

result=$(X_SESSION="$x_session" xvfb-run -a -s "-screen 0 1400x700x24" "$work/session.sh" "$program" "$key" "$work" "$launcher")
echo "$result"
echo "--- standard output"; cat "$work/out"
echo "--- standard error"; cat "$work/err"

[ "$result" = "exit status 0" ] || exit 1
# Windows ends its lines with CR LF.
sed -i 's/\r$//' "$work/out"
shutdown_lines=$(grep -c '^Cleaned up\. Done\.$' "$work/out")
[ "$shutdown_lines" -eq 2 ] || { echo "expected two shutdown lines, got $shutdown_lines"; exit 1; }
tail -n 2 "$work/out" | grep -qv 'Cleaned up' && { echo "the shutdown lines are not last"; exit 1; }
exit 0
