#!/usr/bin/env bash
# The Windows package as a user gets it: the zip unpacked into a fresh Wine prefix with nothing else on
# Wine's search path, the ready configuration for the simulated amplifier copied beside the program
# (the one documented step), the program started in a real window on an X display (Xvfb), then Esc.
# Checks the start-up lines, a clean exit with status 0 and the two "Cleaned up. Done." lines; so no
# DLL or plugin is missing from the package. Before that, the licence texts in licenses/. Then the
# alignment history: a report saved (Ctrl+R, the machine typed, Alt+R) into a history folder that the
# configuration names, and after a restart History… (Ctrl+H) lists it: its manifest is in the folder
# and the index that Qt Sql's SQLite driver from the package wrote lists the run.
# Usage: package_test.sh <alignment_view-win64.zip>
set -uo pipefail
zip_file=$(realpath "$1")
wine=${WINE64:-/usr/lib/wine/wine64}
work=$(mktemp -d)
# Finding a window by its title, shared with the real-window tests.
x_session="$(cd "$(dirname "${BASH_SOURCE[0]}")/../app" && pwd)/x_session.sh"
trap 'WINEPREFIX="$work/prefix" "$(dirname "$wine")/wineserver" -k 2>/dev/null; rm -rf "$work"' EXIT

unzip -q "$zip_file" -d "$work/drive"
app="$work/drive/alignment_view-win64"

# The program's own licence, then the licence texts of what is shipped, each the real text, and every
# DLL named in their index.
grep -qF "Permission is hereby granted, free of charge" "$app/LICENSE.txt" || { echo "LICENSE.txt is not the program's licence"; exit 1; }
while read -r file phrase; do
    grep -qF "$phrase" "$app/licenses/$file" 2>/dev/null || { echo "licenses/$file lacks \"$phrase\""; exit 1; }
done <<'LICENCES'
README.txt apt-get source qt6-base
LGPL-3.txt GNU LESSER GENERAL PUBLIC LICENSE
GPL-3.txt GNU GENERAL PUBLIC LICENSE
Qt.txt Upstream-Name: qtbase-everywhere-src
GCC-runtime.txt GCC RUNTIME LIBRARY EXCEPTION
mingw-w64.txt Files: mingw-w64-libraries/winpthreads/*
yaml-cpp.txt Upstream-Name: yaml-cpp
fmt.txt Upstream-Name: fmt
libxlsxwriter.txt Libxlsxwriter is released under a FreeBSD license
libxlsxwriter.txt minizip
zlib.txt Jean-loup Gailly and Mark Adler
sqlite.txt The author disclaims copyright to this source code
LICENCES
# The alignment history's index needs Qt Sql and its SQLite driver where Qt looks for it.
for dll in Qt6Sql.dll sqldrivers/qsqlite.dll; do
    [ -f "$app/$dll" ] || { echo "the package lacks $dll"; exit 1; }
done
while IFS= read -r -d '' dll; do
    grep -qF "$(basename "$dll")" "$app/licenses/README.txt" || { echo "licenses/README.txt does not name $(basename "$dll")"; exit 1; }
done < <(find "$app" -name '*.dll' -print0)
grep -q $'\r$' "$app/README.txt" || { echo "README.txt lacks Windows line ends"; exit 1; }
cp "$app/simulated amplifier/alignment_config.yaml" "$app/"

cat >"$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
wine=$1; app=$2; work=$3
# shellcheck source=../app/x_session.sh
source "$X_SESSION"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree=;mshtml='
unset WINEPATH QT_QPA_PLATFORM QT_PLUGIN_PATH
"$wine" wineboot --init >/dev/null 2>&1
# No debugger: a crash ends the program at once instead of waiting in winedbg.
"$wine" reg add 'HKCU\Software\Wine\DllOverrides' /v winedbg.exe /t REG_SZ /d '' /f >/dev/null 2>&1
"$(dirname "$wine")/wineserver" -w
cd "$work"
"$wine" "$app/alignment_view.exe" >"$work/out" 2>"$work/err" &
pid=$!
if ! window=$(find_window "Bending vectors" 60); then
    echo "the window did not appear"; kill -9 "$pid"; exit 2
fi
sleep 1 # a few live ticks
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers Escape
for _ in $(seq 1 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the program is still running after Esc"; kill -9 "$pid"; exit 2
fi
wait "$pid"
status=$?
# Wine's own processes (the desktop) end before the display does.
"$(dirname "$wine")/wineserver" -k
"$(dirname "$wine")/wineserver" -w
echo "exit status $status"
SESSION
chmod +x "$work/session.sh"

result=$(X_SESSION="$x_session" xvfb-run -a -s "-screen 0 1400x700x24" "$work/session.sh" "$wine" "$app" "$work")
echo "$result"
echo "--- standard output"; cat "$work/out"
echo "--- standard error"; cat "$work/err"

expected="Connecting to MEGSV86 on COM3 ...
Allowed data rate range according to device: 1.000 .. 4800.000 Hz
Actual device frequency: 50 Hz
Transmission started.
Cleaned up. Done.
Cleaned up. Done."
[ "$result" = "exit status 0" ] || exit 1
[ "$(tr -d '\r' <"$work/out")" = "$expected" ] || { echo "unexpected standard output"; exit 1; }
[ ! -s "$work/err" ] || { echo "unexpected standard error"; exit 1; }
# The history: a report saved, the program restarted, the history opened.
printf '%s\n' "history: {folder: 'C:\\alignment_history'}" >>"$app/alignment_config.yaml"
mkdir -p "$work/prefix/drive_c/alignment_history" # a configured folder is made by hand, never by a save
cat >"$work/history_session.sh" <<'SESSION'
#!/usr/bin/env bash
wine=$1; app=$2; work=$3
# shellcheck source=../app/x_session.sh
source "$X_SESSION"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree=;mshtml='
unset WINEPATH QT_QPA_PLATFORM QT_PLUGIN_PATH
cd "$work"
start() {
    "$wine" "$app/alignment_view.exe" >>"$work/history_out" 2>>"$work/history_err" &
    pid=$!
    window=$(find_window "Bending vectors" 60)
    [ -n "$window" ] || { echo "the window did not appear"; kill -9 "$pid"; exit 2; }
    sleep 1
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
}
stop() {
    # Esc in the window; the focus may still be on its way back from a closed box, so a few times.
    for _ in 1 2 3 4 5; do
        xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
        xdotool key --clearmodifiers Escape
        for _ in $(seq 1 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -0 "$pid" 2>/dev/null || break
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "the program is still running after Esc ($(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' ','))"
        kill -9 "$pid"; exit 2
    fi
    wait "$pid" || { echo "the program ended with status $?"; exit 2; }
}
start
xdotool key --clearmodifiers ctrl+r
dialog=$(find_window "^Verification run$" 30)
[ -n "$dialog" ] || { echo "the verification dialog did not appear"; exit 2; }
xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog"
xdotool key --clearmodifiers alt+m
xdotool type --delay 20 "Frame 7"
xdotool key --clearmodifiers alt+r
saved=$(find_window "^Saved$" 60)
[ -n "$saved" ] || { echo "no \"Saved\" message"; exit 2; }
xdotool windowactivate --sync "$saved" 2>/dev/null || xdotool windowfocus --sync "$saved"
xdotool key --clearmodifiers Return
sleep 1
echo "saved" >>"$work/history_steps"
stop
echo "restarted" >>"$work/history_steps"
start
xdotool key --clearmodifiers ctrl+h
history=$(find_window "^Alignment history$" 30)
[ -n "$history" ] || { echo "the history dialog did not appear"; exit 2; }
sleep 2
stop
"$(dirname "$wine")/wineserver" -k
"$(dirname "$wine")/wineserver" -w
echo "history session done"
SESSION
chmod +x "$work/history_session.sh"
result=$(X_SESSION="$x_session" xvfb-run -a -s "-screen 0 1400x700x24" "$work/history_session.sh" "$wine" "$app" "$work")
echo "$result"
[ "$result" = "history session done" ] || { cat "$work/history_steps" "$work/history_err" 2>/dev/null; exit 1; }
manifests=$(find "$work/prefix/drive_c/alignment_history" -name '*.manifest.json' | wc -l)
[ "$manifests" = 1 ] || { echo "the history folder holds $manifests manifests, not 1"; exit 1; }
index=$(find "$work/prefix/drive_c/users" -name 'history_index_*.sqlite' | head -n 1)
[ -n "$index" ] || { echo "no history index in the local data folder"; exit 1; }
listed=$(python3 -c 'import sqlite3, sys; print("\n".join("|".join(map(str, r)) for r in sqlite3.connect(sys.argv[1]).execute("SELECT machine, verdict, (SELECT COUNT(*) FROM files) FROM runs")))' "$index")
# Saved before any zero or capture: incomplete, and no record yet (a record starts with its first event).
[ "$listed" = "Frame 7|incomplete|3" ] || { echo "the index lists \"$listed\", not the saved run"; exit 1; }
echo "the history lists the saved run after a restart"
echo "package test passed"
