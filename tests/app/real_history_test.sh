#!/usr/bin/env bash
# The alignment history of one machine verified twice a year apart, by its keys in a real X window
# (Xvfb) on the simulated amplifier, with a configuration whose history folder is a temporary one.
# Run 1 today and run 2 under faketime -f '+365d': Ctrl+R, Machine "Frame 7", plan "0° and 180°" against
# the "Fatigue tests" 5 % criterion (the fixture's adjusters moved half way back first, so that the
# frame passes), a zero at no load, a capture at 0° and one at 180° at 1600 µε held, Save report,
# Ctrl+Q. A third start, under the same faked clock: Ctrl+H opens "Alignment history" (screenshot),
# one byte of the first run's PDF in the history is changed, and Check files (Alt+F) is pressed
# (screenshot). Then, read from outside: one machine folder with two manifests, both for "Frame 7" and
# PASS, dated a year apart, so the machine is next due 365 days after the second; the changed PDF no
# longer has the SHA-256 its manifest lists; each run ended with exit status 0 at Ctrl+Q.
# Usage: real_history_test.sh <alignment_view> [folder to keep the screenshots in]
set -uo pipefail
program=$(realpath "$1")
keep=${2:-}
x_session="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/x_session.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for tool in faketime import; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/setup.sh installs it"; exit 1; }
done

# The program's folder copied whole, with a configuration beside it naming the history folder.
mkdir -p "$work/bin" "$work/run" "$work/history" "$work/data" "$work/shots"
cp -a "$(dirname "$program")"/. "$work/bin/"
cp "$(dirname "$program")/resources/alignment_config.yaml" "$work/bin/alignment_config.yaml"
printf '\nhistory:\n  folder: %s\n  interval_days: 365\n' "$work/history" >>"$work/bin/alignment_config.yaml"

cat >"$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
# shellcheck source=x_session.sh
source "$X_SESSION"
# Usage: session.sh <work> <step> [faketime offset]; prints "exit status N" last.
work=$1; step=$2; offset=${3:-}
unset QT_QPA_PLATFORM
export XDG_DATA_HOME="$work/data"
cd "$work/run" || exit 2
control="$work/control.txt"
printf 'load 0\norientation 0\ninvert off\nadjust concentricity 0.135 toward 81\nadjust angularity 0.053 toward 120\n' >"$control"
pid=
fail() { echo "$step: $1"; [ -n "$pid" ] && { pkill -9 -P "$pid"; kill -9 "$pid"; }; exit 2; }
key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
hold() { echo "$1" >>"$control"; sleep 1.5; }
if [ -n "$offset" ]; then
    # faketime's library is preloaded ahead of everything; a program built with AddressSanitizer
    # would refuse to start unless its runtime came first, so that check is waived for this run.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" MEGSV86SIM_FAULTS="$control" \
        faketime -f "$offset" "$work/bin/alignment_view" >>"$work/out" 2>>"$work/err" &
else
    MEGSV86SIM_FAULTS="$control" "$work/bin/alignment_view" >>"$work/out" 2>>"$work/err" &
fi
pid=$!
window=$(await_window "Bending vectors") || fail "the window did not appear"

if [ "$step" = history ]; then
    key ctrl+h
    dialog=$(await_window "Alignment history") || fail "ctrl+h opened no history dialog"
    sleep 1.5 # filled and painted
    import -window root "$work/shots/history_opened.png" || fail "no screenshot of the history dialog"
    pdf=$(ls "$work"/history/*/*.pdf | sort | head -n 1)
    [ -n "$pdf" ] || fail "no PDF in the history folder"
    python3 - "$pdf" <<'PY' || fail "the PDF in the history could not be changed"
import os, sys
path = sys.argv[1]
os.chmod(path, 0o644)
with open(path, 'r+b') as f:
    f.seek(100)
    b = f.read(1)
    f.seek(100)
    f.write(bytes([b[0] ^ 0x01]))
PY
    xdotool windowfocus --sync "$dialog" || fail "the history dialog took no focus"
    key alt+f
    sleep 1.5
    import -window root "$work/shots/history_checked.png" || fail "no screenshot after Check files"
    kill -0 "$pid" 2>/dev/null || fail "the program ended at Check files"
    xdotool search --onlyvisible --name "Alignment history" >/dev/null || fail "the history dialog is gone after Check files"
else
    key ctrl+r
    dialog=$(await_window "Verification run") || fail "ctrl+r opened no verification dialog"
    key alt+m; xdotool type "Frame 7"; key Tab # Tab also closes the machine names' completer
    key alt+t ctrl+a; xdotool type "1.0"; key Tab
    key alt+n Home Down                        # 0° and 180°
    key alt+i End                              # Fatigue tests, 5 %
    key alt+z; sleep 1.8
    hold "load 1600"
    key alt+l; xdotool type "1600"
    key alt+o Home
    key alt+c; sleep 1.8                       # 0°
    hold "orientation 180"
    key alt+o Home Down Down
    key alt+c; sleep 1.8                       # 180°
    before=$(ls "$work"/run/alignment_report_*.pdf 2>/dev/null | wc -l)
    key alt+r; sleep 2
    [ "$(ls "$work"/run/alignment_report_*.pdf 2>/dev/null | wc -l)" -gt "$before" ] || fail "alt+r saved no report"
    key Return                                 # the "Saved" box
fi
window=$(await_window "Bending vectors") || fail "the main window took no focus"
quit_program "$window" "$pid" || fail "the program is still running after ctrl+q"
SESSION
chmod +x "$work/session.sh"

# Runs one step in a fresh Xvfb; ends the test with the step's message when it fails.
session() {
    local result
    result=$(X_SESSION="$x_session" xvfb-run -a -s "-screen 0 1400x800x24" "$work/session.sh" "$work" "$@")
    echo "$1: ${result:-no output}"
    if [ "$result" != "exit status 0" ]; then
        echo "--- standard error"; cat "$work/err"
        exit 1
    fi
}
session run1
session run2 +365d
[ "$(ls "$work"/history/*/*.manifest.json 2>/dev/null | wc -l)" = 2 ] ||
    { echo "after two runs: the history does not hold two manifests"; ls -R "$work/history"; exit 1; }
# Before the byte is changed: each file in the history has the size and SHA-256 its manifest lists.
python3 - "$work/history" <<'PY' || exit 1
import glob, hashlib, json, os, sys
for m in glob.glob(os.path.join(sys.argv[1], '*', '*.manifest.json')):
    for f in json.load(open(m, encoding='utf-8'))['files']:
        path = os.path.join(os.path.dirname(m), f['name'])
        data = open(path, 'rb').read()
        if len(data) != f['size'] or hashlib.sha256(data).hexdigest() != f['sha256']:
            sys.exit(f"{path}: not as its manifest lists it")
PY
session history +365d
echo "--- standard error"; cat "$work/err"

python3 - "$work/history" <<'PY' || exit 1
import datetime, glob, hashlib, json, os, sys
root = sys.argv[1]
folders = [d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d))]
if len(folders) != 1 or not folders[0].startswith('frame_7-'):
    sys.exit(f'machine folders: {folders}, expected one for Frame 7')
folder = os.path.join(root, folders[0])
manifests = sorted(glob.glob(os.path.join(folder, '*.manifest.json')))
if len(manifests) != 2:
    sys.exit(f'manifests: {manifests}, expected two')
runs = []
for m in manifests:
    doc = json.load(open(m, encoding='utf-8'))
    run = doc['run']
    if doc['machine'] != 'Frame 7' or run['machine'] != 'Frame 7':
        sys.exit(f'{m}: machine {doc["machine"]!r}')
    if run['verdict'] != 'PASS':
        sys.exit(f'{m}: verdict {run["verdict"]!r}, expected PASS')
    runs.append((datetime.datetime.fromisoformat(run['date']), doc))
runs.sort(key=lambda r: r[0])
(first, first_doc), (second, _) = runs
apart = second - first
print(f'run 1 on {first}, run 2 on {second}: {apart} apart')
if not datetime.timedelta(days=365) <= apart < datetime.timedelta(days=365, minutes=10):
    sys.exit(f'the two runs are {apart} apart, not a year')
print(f'next due: {second.date() + datetime.timedelta(days=365)}')
# The byte changed in the first run's PDF: the file no longer matches its manifest.
pdf = next(f for f in first_doc['files'] if f['role'] == 'pdf')
data = open(os.path.join(folder, pdf['name']), 'rb').read()
if hashlib.sha256(data).hexdigest() == pdf['sha256']:
    sys.exit(f'{pdf["name"]}: still as saved after the byte was changed')
PY
for shot in history_opened.png history_checked.png; do
    [ -s "$work/shots/$shot" ] || { echo "no screenshot $shot"; exit 1; }
done
[ -n "$keep" ] && cp "$work"/shots/*.png "$keep"/
echo "two runs a year apart in the history, its files checked"
