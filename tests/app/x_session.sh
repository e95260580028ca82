# Steps the real-window tests' sessions share, sourced by each session script under Xvfb (the tests
# pass its path in X_SESSION): finding a window by its title, and ending the program with Ctrl+Q.

# await_window TITLE [SECONDS]: waits up to SECONDS (default 20) for a visible window titled TITLE,
# gives it the keyboard focus and prints its id. Status 1 when none appears.
await_window() {
    local id
    if ! id=$(timeout "${2:-20}" xdotool search --sync --onlyvisible --name "$1" | head -n 1) || [ -z "$id" ]; then
        return 1
    fi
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
