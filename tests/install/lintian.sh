#!/usr/bin/env bash
# The Debian package as Debian checks it: lintian finds no error in it, and
# what lintian does not look for holds too: the installed programs find their
# libraries where the system keeps them, the console's font comes with the
# package, and the changelog's release is the package's version.
# usage: lintian.sh BUILD_DIR PROGRAM...
set -euo pipefail

build=$1
shift
programs=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log") \
    || fail "cpack failed: $(cat "$work/cpack.log")"
deb=$(ls "$work"/package/glcdterm_*.deb)

# lintian warns of running as root, which is how containers run the tests.
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>"$work/lintian.err" \
    || fail "lintian found errors: $(cat "$work/lintian.log" "$work/lintian.err")"
cat "$work/lintian.log"

dpkg-deb -x "$deb" "$work/root"
for program in "${programs[@]}"; do
    binary=$work/root/usr/bin/$program
    [ -x "$binary" ] || fail "the package lacks /usr/bin/$program"
    search=$(objdump -p "$binary" | awk '$1 == "RUNPATH" || $1 == "RPATH" { print $2 }')
    [ -z "$search" ] || fail "/usr/bin/$program searches its libraries in $search"
done

depends=$(dpkg-deb -f "$deb" Depends)
grep -q '\bfonts-freefont-ttf\b' <<<"$depends" \
    || fail "the package does not depend on the console's font: $depends"

version=$(dpkg-deb -f "$deb" Version)
released=$(zcat "$work/root/usr/share/doc/glcdterm/changelog.gz" | sed -n '1s/^glcdterm (\([^)]*\)).*/\1/p')
[ "$released" = "$version" ] || fail "the changelog's latest release is '$released', the package's $version"
echo "1 passed, 0 failed"
