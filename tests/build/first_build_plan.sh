#!/usr/bin/env bash
# The first scripts/run build as the build tool plans it, in a fresh build
# folder: only the programs, their files compiled in batches over a
# precompiled header, and no compile waiting for another library's archive.
# Each of these keeps a new user's first start short; bench/first_start.sh
# measures it.
# usage: first_build_plan.sh SOURCE_DIR
set -euo pipefail
source "$1/scripts/lib/setup.sh"
build_dir=$(mktemp -d)
trap 'rm -rf "$build_dir"' EXIT
configure

commands=$(ninja -C "$build_dir" -t commands "${run_targets[@]}")
compiles=$(grep -- ' -c ' <<<"$commands" | grep -v -- '-x c++-header')
failures=()
while read -r compile; do
    object=$(grep -o -- ' -o [^ ]*\.o' <<<"$compile" | cut -c5-)
    case $object in
        tests/* | bench/* | fuzz/*) failures+=("not a program's: $object") ;;
        */mocs_compilation.cpp.o) ;;
        */Unity/unity_*.o) ;;
        *) failures+=("compiled on its own, not in a batch: $object") ;;
    esac
    grep -q -- '-include [^ ]*cmake_pch.hxx' <<<"$compile" \
        || failures+=("compiled without the precompiled header: $object")
    archives=$(ninja -C "$build_dir" -t inputs "$object" | grep '\.a$' | tr '\n' ' ' || true)
    [ -z "$archives" ] || failures+=("waits for $archives: $object")
done <<<"$compiles"

echo "$(wc -l <<<"$compiles") compiles for ${run_targets[*]}"
[ ${#failures[@]} -eq 0 ] && exit 0
printf '%s\n' "${failures[@]}"
exit 1
