# Sourced by the test scripts that run a real program under a real X server:
# runs the script again under xvfb-run when there is no display, and gives it
# a private runtime folder $work, the programs it starts in pids (ended with
# it), and fail.
[ -n "${DISPLAY:-}" ] || exec xvfb-run -a -s '-screen 0 1024x768x24' "$0" "$@"
unset QT_QPA_PLATFORM

work=$(mktemp -d)
chmod 700 "$work"
export XDG_RUNTIME_DIR=$work
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
