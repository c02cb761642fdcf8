# Sourced by the test scripts that run a real program under a real X server:
# starts an X server and a session bus of the script's own, whatever DISPLAY
# and the environment say, so that nothing the script starts reaches the
# user's screen or desktop session. Gives it a private runtime folder $work,
# the programs it starts in pids (ended with it), and fail.
source "$(dirname "${BASH_SOURCE[0]}")/xserver.sh"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY XAUTHORITY DISPLAY DBUS_SESSION_BUS_ADDRESS
export QT_QPA_PLATFORM=xcb

work=$(mktemp -d)
chmod 700 "$work"
export XDG_RUNTIME_DIR=$work
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

start_x_server "$work" xvfb
export DISPLAY=$x_display

# The system's session configuration: what a program asks for on it (the
# accessibility bus) is started by it, and ends with it.
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" 2>"$work/bus.err" &
pids+=($!)
DBUS_SESSION_BUS_ADDRESS=$(ready_line "$work/bus")
[ -n "$DBUS_SESSION_BUS_ADDRESS" ] || fail "the session bus did not start: $(cat "$work/bus.err")"
export DBUS_SESSION_BUS_ADDRESS
