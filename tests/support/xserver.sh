# Sourced by the test scripts that start an X server: ready_line and
# start_x_server. The caller has a folder for the servers' files and a pids
# array whose programs it ends.

# The first line a server writes to the file FILE once it is ready, or nothing
# after ten seconds.
ready_line() {
    for _ in $(seq 100); do
        [ "$(wc -l <"$1")" -ge 1 ] && { head -n 1 "$1"; return; }
        sleep 0.1
    done
}

# start_x_server FOLDER NAME: an X server on a display number no other server
# holds, named (":N") in x_display once it accepts clients; its messages in
# FOLDER/NAME.err. It does not reset when a client leaves: the accessibility
# bus's launcher leaves early, and a reset would drop a window connecting then.
start_x_server() {
    Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 \
        3>"$1/$2.display" 2>"$1/$2.err" &
    pids+=($!)
    x_display=$(ready_line "$1/$2.display")
    [ -n "$x_display" ] || { echo "FAIL: the X server did not start: $(cat "$1/$2.err")"; exit 1; }
    x_display=":$x_display"
}
