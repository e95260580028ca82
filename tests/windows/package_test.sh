#!/usr/bin/env bash
# The Windows package as a user gets it: the zip unpacked into a fresh Wine prefix with nothing else on
# Wine's search path, the ready configuration for the simulated amplifier copied beside the program
# (the one documented step), the program started in a real window on an X display (Xvfb), then Esc.
# Checks the start-up lines, a clean exit with status 0 and the two "Cleaned up. Done." lines; so no
# DLL or plugin is missing from the package. Before that, the licence texts in licenses/.
# Usage: package_test.sh <alignment_view-win64.zip>
set -uo pipefail
zip_file=$(realpath "$1")
wine=${WINE64:-/usr/lib/wine/wine64}
work=$(mktemp -d)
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
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree=;mshtml='
unset WINEPATH QT_QPA_PLATFORM QT_PLUGIN_PATH
"$wine" wineboot --init >/dev/null 2>&1
# No debugger: a crash ends the program at once instead of waiting in winedbg.
"$wine" reg add 'HKCU\Software\Wine\DllOverrides' /v winedbg.exe /t REG_SZ /d '' /f >/dev/null 2>&1
"$(dirname "$wine")/wineserver" -w
cd "$work"
"$wine" "$app/alignment_view.exe" >"$work/out" 2>"$work/err" &
pid=$!
if ! window=$(timeout 60 xdotool search --sync --onlyvisible --name "Bending vectors" | head -n 1) || [ -z "$window" ]; then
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

result=$(xvfb-run -a -s "-screen 0 1400x700x24" "$work/session.sh" "$wine" "$app" "$work")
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
echo "package test passed"
