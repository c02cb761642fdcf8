#!/usr/bin/env bash
# The real program under a real X server, driven as a user would with the
# keys and the mouse, against the simulated device: its Port menu lists the
# simulated port within a second, a typed line reaches the device, and Exit
# ends the program cleanly. The menus are walked with the keys; the one click
# lands where the accessibility tree says the command entry is, so that no
# frame or font moves it.
# usage: smoke.sh GLCDTERM GLCDTERM_SIM
set -euo pipefail
source "$(dirname "$0")/../support/xsession.sh"
probe="$(dirname "$0")/../support/atspi_probe.py"

terminal=$1 simulator=$2

"$simulator" --headless --name smoke >"$work/sim.out" 2>"$work/sim.err" &
pids+=($!)
sim=$!
for _ in $(seq 50); do [ -s "$work/sim.out" ] && break; sleep 0.1; done
[ -s "$work/sim.out" ] || fail "the simulator did not start"

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$terminal" 2>"$work/terminal.err" &
pids+=($!)
terminal_pid=$!
window=$(timeout 5 xdotool search --sync --onlyvisible --class '^glcdterm$' | head -n 1) \
    || fail "the window did not appear"
# As a window manager gives a new window the keyboard.
xdotool windowfocus --sync "$window"
keys() { for key in "$@"; do xdotool key "$key"; sleep 0.1; done; sleep 0.3; }
# The middle of the command entry on the screen, as a screen reader finds it.
entry=$(/usr/bin/python3 "$probe" --pid "$terminal_pid" --role text Command 2>"$work/probe.err") \
    || fail "the command entry is not on the accessibility bus: $entry"
read -r entry_x entry_y < <(/usr/bin/python3 -c '
import json, sys
box = json.load(sys.stdin)["extents"]
print(box["x"] + box["width"] // 2, box["y"] + box["height"] // 2)' <<<"$entry")

sleep 1
# F10 drops Menu down on Connect, Right goes on to Port on Detect; the
# simulated port is numbered last, just above Reconnect Automatically.
keys F10 Right Up Up Return
keys F10 Return             # Connect: the keyboard is in the entry then
# Tab takes the keyboard on to the next control: only the click brings it back,
# so the line reaches the device only when the click hit the entry.
keys Tab
xdotool mousemove "$entry_x" "$entry_y" click 1
sleep 0.3
xdotool type --delay 20 hello
keys Return
sleep 0.5
keys F10 Down Return        # Exit

for _ in $(seq 50); do kill -0 "$terminal_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$terminal_pid" 2>/dev/null && fail "the window did not close"
wait "$terminal_pid" || fail "the terminal exited with $?"

kill -TERM "$sim"
wait "$sim" || true
grep -q 'bytes read 6, commands 1' "$work/sim.err" \
    || fail "the device did not get the line: $(cat "$work/sim.err")"
[ ! -e "$work/glcdterm/ports/smoke" ] || fail "the simulator left its port link"
echo "1 passed, 0 failed"
