# Steps the real-window tests' sessions share, sourced by each session script under Xvfb (the tests
# pass its path in X_SESSION): finding a window by its title, and ending the program with Ctrl+Q.

# find_window TITLE [SECONDS]: prints the id of a visible window titled TITLE (a pattern, as xdotool's
# --name takes it) once there is one, waiting up to SECONDS (default 20). Status 1 when none appears.
# Looked for anew every 0.2 s rather than with xdotool's --sync: a window that goes away while xdotool
# walks the window tree ends xdotool with "BadWindow" (a program makes and drops windows of its own as
# it starts, and Wine more of them), and the search must go on.
find_window() {
    local deadline=$((SECONDS + ${2:-20})) id
    while :; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}

# await_window TITLE [SECONDS]: waits up to SECONDS (default 20) for a visible window titled TITLE,
# gives it the keyboard focus and prints its id. Status 1 when none appears.
await_window() {
    local id
    id=$(find_window "$1" "${2:-20}") || return 1
    xdotool windowfocus --sync "$id" || return 1
    echo "$id"
}

# quit_program WINDOW PID: Ctrl+Q in WINDOW, then waits up to 15 s for the program PID (a child of
# the sourcing shell) to end and prints "exit status N". Status 1, printing nothing, while it still runs.
quit_program() {
    xdotool windowfocus --sync "$1"
    xdotool key --clearmodifiers ctrl+q
    for _ in $(seq 1 150); do
        kill -0 "$2" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$2" 2>/dev/null && return 1
    wait "$2"
    echo "exit status $?"
}
