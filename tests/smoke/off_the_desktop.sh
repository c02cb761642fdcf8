#!/usr/bin/env bash
# The tests that use an X server, run as from a desktop: DISPLAY names a live
# X server with a window manager, whose frames move a window's client area,
# and a session bus. They must pass all the same, and nothing of theirs may
# reach that desktop: no window made on it, no key or click sent to its
# console, a window standing for the user's terminal.
# usage: off_the_desktop.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/../support/xserver.sh"

build=$1
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

start_x_server "$work" desktop
desktop=$x_display
cat >"$work/twmrc" <<'END'
RandomPlacement
TitleFont "fixed"
ResizeFont "fixed"
MenuFont "fixed"
IconFont "fixed"
IconManagerFont "fixed"
END
DISPLAY=$desktop twm -f "$work/twmrc" >"$work/twm.log" 2>&1 &
pids+=($!)

# The user's console: a window that has the keyboard and the pointer, and
# logs every key and click it gets.
DISPLAY=$desktop xev -name console -event keyboard -event button >"$work/console.log" &
pids+=($!)
console=$(DISPLAY=$desktop timeout 5 xdotool search --sync --onlyvisible --name '^console$' \
          | head -n 1) || fail "the desktop's console did not appear"
DISPLAY=$desktop xdotool mousemove --window "$console" 10 10 windowfocus --sync "$console"
sleep 0.5
kill -0 "${pids[1]}" 2>/dev/null || fail "the window manager did not start: $(cat "$work/twm.log")"
# From here on, every window made or mapped on the desktop.
DISPLAY=$desktop xev -root -event substructure >"$work/desktop.log" &
pids+=($!)
sleep 0.5
console_lines=$(wc -l <"$work/console.log")

# As scripts/test runs them, from a session whose DISPLAY and bus are the desktop's.
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 2>"$work/bus.err") \
    || fail "the desktop's session bus did not start: $(cat "$work/bus.err")"
pids+=("$(sed -n 2p <<<"$bus")")
DISPLAY=$desktop DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus") QT_QPA_PLATFORM=offscreen \
    ctest --test-dir "$build" -L '^x_server$' --no-tests=error --output-on-failure >"$work/ctest.log" 2>&1 \
    || fail "the tests failed from a desktop: $(cat "$work/ctest.log")"

made=$(grep -c -E '^(CreateNotify|MapNotify)' "$work/desktop.log" || true)
[ "$made" -eq 0 ] || fail "the tests made or mapped $made windows on the desktop; it holds:
$(DISPLAY=$desktop xwininfo -root -children)"
got=$(tail -n +"$((console_lines + 1))" "$work/console.log" | grep -E '^(Key|Button)' || true)
[ -z "$got" ] || fail "the tests sent the desktop's console keys or clicks: $got"
echo "1 passed, 0 failed"
