#!/usr/bin/env bash
# Both run dialogs of the program on the simulated amplifier, on a lab laptop's screen: Xvfb at
# 1366 x 768 with Qt scaled to 125 % (QT_SCALE_FACTOR=1.25, 1093 x 614 logical pixels). Ctrl+R opens
# "Verification run", Ctrl+J "Alignment adjustment"; each must lie inside the screen, and a screenshot
# of the screen is taken with each open. Whether every control is whole inside the dialog is the
# in-process test's (tests/view/laptop_screen_test.cpp, run under Xvfb as LaptopScreen.InRealXWindows).
# Usage: laptop_screen_check.sh <alignment_view> [folder for the screenshots]
# The screenshots are verification_dialog_1366x768.png and adjustment_dialog_1366x768.png (docs/ keeps
# them: run with docs as the folder to renew them).
set -uo pipefail
program=$(realpath "$1")
out=${2:-}
x_session="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/x_session.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -n "$out" ] || out=$work/shots
mkdir -p "$out" && out=$(cd "$out" && pwd)
command -v import >/dev/null || { echo "import (ImageMagick) is missing: scripts/setup.sh installs it"; exit 1; }

cat >"$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
# shellcheck source=x_session.sh
source "$X_SESSION"
program=$1; work=$2; out=$3
unset QT_QPA_PLATFORM
export QT_SCALE_FACTOR=1.25
cd "$work" || exit 2
"$program" >"$work/out" 2>"$work/err" &
pid=$!
fail() { echo "$1"; kill -9 "$pid" 2>/dev/null; exit 2; }
window=$(await_window "Bending vectors" 30) || fail "the window did not appear"
# Opens a dialog by its keys, checks that it lies inside the screen, and takes the screenshot.
dialog_shot() {
    local keys=$1 title=$2 file=$3 dialog X Y WIDTH HEIGHT
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers "$keys"
    dialog=$(await_window "$title" 10) || fail "$keys opened no dialog \"$title\""
    sleep 1.5 # laid out and painted, the display running behind it
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    echo "$title: ${WIDTH}x${HEIGHT} at $X,$Y"
    if [ "$X" -lt 0 ] || [ "$Y" -lt 0 ] || [ $((X + WIDTH)) -gt 1366 ] || [ $((Y + HEIGHT)) -gt 768 ]; then
        fail "\"$title\" runs off the 1366x768 screen"
    fi
    import -window root "$out/$file" || fail "no screenshot of \"$title\""
    xdotool windowfocus --sync "$dialog"
    xdotool key --clearmodifiers Escape
    sleep 0.5
}
dialog_shot ctrl+r "Verification run" verification_dialog_1366x768.png
dialog_shot ctrl+j "Alignment adjustment" adjustment_dialog_1366x768.png
quit_program "$window" "$pid" || fail "the program is still running after ctrl+q"
SESSION
chmod +x "$work/session.sh"

result=$(X_SESSION="$x_session" xvfb-run -a -s "-screen 0 1366x768x24" "$work/session.sh" "$program" "$work" "$out")
echo "$result"
echo "--- standard error"; cat "$work/err"
[ "$(tail -n 1 <<<"$result")" = "exit status 0" ] || exit 1
for file in verification_dialog_1366x768.png adjustment_dialog_1366x768.png; do
    [ -s "$out/$file" ] || { echo "no screenshot $out/$file"; exit 1; }
done
echo "both dialogs inside the screen; screenshots in $out"
