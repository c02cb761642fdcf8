#!/usr/bin/env bash
# The fit dialog of the real program as a screen reader finds it: under a real
# X server and its own accessibility bus, "Fit a picture…" is chosen from the
# preview's context menu with the mouse and keys, a picture is named, and every
# control of the dialog must show over AT-SPI with its role and name.
# usage: fitdialog_accessible.sh GLCDTERM PICTURE
set -euo pipefail
[ -n "${DISPLAY:-}" ] || exec xvfb-run -a -s '-screen 0 1024x768x24' "$0" "$@"
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || exec dbus-run-session -- "$0" "$@"
unset QT_QPA_PLATFORM
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0

terminal=$1 picture=$2
work=$(mktemp -d)
chmod 700 "$work"
export XDG_RUNTIME_DIR=$work
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

/usr/libexec/at-spi-bus-launcher --launch-immediately &
pids+=($!)
sleep 1

"$terminal" 2>"$work/terminal.err" &
pids+=($!)
window=$(timeout 5 xdotool search --sync --onlyvisible --class glcdterm | head -n 1) \
    || fail "the window did not appear"
eval "$(xdotool getwindowgeometry --shell "$window")"
sleep 1
# The preview lies at the bottom right of the client area.
xdotool mousemove "$((X + 500))" "$((Y + HEIGHT - 30))" click 3
sleep 0.5
xdotool key Down Return
sleep 1
xdotool type --delay 10 "$picture"
xdotool key Return

/usr/bin/python3 "$(dirname "$0")/fitdialog_accessible.py" || fail "see above"
echo "1 passed, 0 failed"
