#!/usr/bin/env bash
# Starts the program of FOLDER (FOLDER/alignment_view) from a fresh working directory on the simulated
# amplifier, headless (offscreen), waits for "Transmission started.", interrupts it with SIGINT once
# its handler is installed, and checks the clean shutdown: status 0 with "Cleaned up. Done." last.
# Needs /proc (to see when the handler is in place). Prints one line on success; on failure, the
# program's output and what went wrong on standard error, exit status 1.
# Usage: tests/program_start_check.sh FOLDER [NAME]     (NAME heads the messages; default "program check")
set -euo pipefail
folder=$1
name=${2:-program check}
run=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill -9 "$pid" 2>/dev/null; rm -rf "$run"' EXIT

fail() {
    echo "$name: $*" >&2
    exit 1
}

[ -x "$folder/alignment_view" ] || fail "$folder/alignment_view is missing"
(cd "$run" && QT_QPA_PLATFORM=offscreen exec "$folder/alignment_view" >"$run/out" 2>"$run/err") &
pid=$!
for _ in $(seq 1 300); do
    grep -qx 'Transmission started\.' "$run/out" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if ! grep -qx 'Transmission started\.' "$run/out"; then
    cat "$run/out" "$run/err" >&2
    fail "$folder/alignment_view did not start transmission"
fi
# SIGINT once the program catches it (the window's handler, installed after the amplifier's start):
# an earlier one ends the program by the signal after releasing the amplifier.
for _ in $(seq 1 300); do
    (($(printf '%d' "0x$(sed -n 's/^SigCgt:\s*//p' "/proc/$pid/status" 2>/dev/null || echo 0)") & 2)) && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -INT "$pid"
status=0
for _ in $(seq 1 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "$folder/alignment_view still runs 20 s after SIGINT"
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || { cat "$run/out" "$run/err" >&2; fail "$folder/alignment_view ended with status $status"; }
[ "$(tail -n 1 "$run/out")" = "Cleaned up. Done." ] || { cat "$run/out" >&2; fail "no \"Cleaned up. Done.\" at the end"; }
echo "  $folder/alignment_view: transmission started, SIGINT, status 0, \"Cleaned up. Done.\""
