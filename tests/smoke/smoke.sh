#!/usr/bin/env bash
# The real program under a real X server, driven as a user would with the
# mouse and keys, against the simulated device: its Port menu lists the
# simulated port within a second, a typed line reaches the device, and Exit
# ends the program cleanly.
# usage: smoke.sh GLCDTERM GLCDTERM_SIM
set -euo pipefail
source "$(dirname "$0")/../support/xsession.sh"

terminal=$1 simulator=$2

"$simulator" --headless --name smoke >"$work/sim.out" 2>"$work/sim.err" &
pids+=($!)
sim=$!
for _ in $(seq 50); do [ -s "$work/sim.out" ] && break; sleep 0.1; done
[ -s "$work/sim.out" ] || fail "the simulator did not start"

"$terminal" 2>"$work/terminal.err" &
pids+=($!)
terminal_pid=$!
window=$(timeout 5 xdotool search --sync --onlyvisible --class glcdterm | head -n 1) \
    || fail "the window did not appear"
eval "$(xdotool getwindowgeometry --shell "$window")"
# X and Y are the client area: the menu bar is on top, the entry below it.
click() { xdotool mousemove "$((X + $1))" "$((Y + $2))" click 1; sleep 0.3; }
keys() { for key in "$@"; do xdotool key "$key"; sleep 0.1; done; }

sleep 1
click 57 9                  # Port
keys Up Up Return          # above Reconnect Automatically: the simulated port is numbered last
click 14 9                  # Menu
keys Down Return            # Connect
click 200 28                # the command entry
xdotool type --delay 20 hello
keys Return
sleep 0.5
click 14 9                  # Menu
keys Down Down Return       # Exit

for _ in $(seq 50); do kill -0 "$terminal_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$terminal_pid" 2>/dev/null && fail "the window did not close"
wait "$terminal_pid" || fail "the terminal exited with $?"

kill -TERM "$sim"
wait "$sim" || true
grep -q 'bytes read 6, commands 1' "$work/sim.err" \
    || fail "the device did not get the line: $(cat "$work/sim.err")"
[ ! -e "$work/glcdterm/ports/smoke" ] || fail "the simulator left its port link"
echo "1 passed, 0 failed"
