#!/usr/bin/env bash
# The first start as a new user has it, once the packages are in: a fresh
# clone of the committed tree, configured and built as scripts/run does it
# on two of this machine's cores, until the terminal's window is mapped on
# an X server of the script's own.
# Prints one figure line; exits 1 when it misses its goal.
# usage: first_start.sh REPOSITORY
set -euo pipefail
source "$(dirname "$0")/../tests/support/xsession.sh"
goal=40
repository=$1

start=$(date +%s.%N)
since() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }
git clone -q "$repository" "$work/clone"
# A 2-core machine: the build's job count follows the cores it may use.
taskset -c 0,1 bash -c '
    set -euo pipefail
    # Only what scripts/run builds; its package check finds everything installed.
    cd "$1/clone"
    source scripts/lib/setup.sh
    build_dir="$1/clone/build"
    build_targets=("${run_targets[@]}")
    configure_and_build >"$1/build.log"
' first_start "$work"
built=$(date +%s.%N)
"$work/clone/build/glcdterm" 2>/dev/null &
pids+=($!)
timeout 20 xdotool search --sync --onlyvisible --class glcdterm >/dev/null
end=$(date +%s.%N)

seconds=$(since "$start" "$end")
steps=$(grep -c '^\[' "$work/build.log" || true)
met=$(awk -v s="$seconds" -v g="$goal" 'BEGIN { print (s < g) ? "met" : "MISSED" }')
printf '%-50s %-16s %-26s (%s)\n' "first start: fresh clone to window, 2 cores" "$seconds s" \
    "goal < $goal s $met" "clone, configure and build $(since "$start" "$built") s, $steps build steps"
[ "$met" = met ]
