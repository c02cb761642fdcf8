#!/usr/bin/env bash
# A fresh install into a temporary prefix, as a packager or `sudo cmake --install`
# does it: every program and the desktop files are in place, the validators
# accept the desktop entry and the AppStream metadata, the installed terminal
# opens its window under a real X server, and the Debian package holds the same
# files and depends on the Debian Qt 6 packages. Every program has its man page,
# which tells each option its --help lists, and tells the one version the
# metainfo's release gives.
# usage: install.sh BUILD_DIR APP_ID VERSION PROGRAM...
set -euo pipefail
source "$(dirname "$0")/../support/xsession.sh"

build=$1 app_id=$2 version=$3
shift 3
programs=("$@")

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "$(cat "$work/install.log")"

share=$prefix/share
files=("share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml"
       "share/icons/hicolor/scalable/apps/$app_id.svg"
       "share/icons/hicolor/48x48/apps/$app_id.png" "share/icons/hicolor/128x128/apps/$app_id.png")
for program in "${programs[@]}"; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
    files+=("bin/$program" "share/man/man1/$program.1.gz")
done
for file in "${files[@]}"; do
    [ -s "$prefix/$file" ] || fail "$file is not installed"
done
for size in 48 128; do
    # A PNG's width and height are the two big-endian words at byte 16.
    actual=$(od -An -tu1 -j16 -N8 "$share/icons/hicolor/${size}x${size}/apps/$app_id.png" \
        | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }')
    [ "$actual" = "${size}x${size}" ] || fail "the ${size}px icon is $actual"
done

desktop=$share/applications/$app_id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate refused $desktop"
grep -qx 'Categories=Development;Electronics;' "$desktop" || fail "the menu categories are wrong"
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$prefix/bin/$exec_program" ] || fail "the menu entry starts $exec_program, which is not installed"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ "$icon" = "$app_id" ] || fail "the menu entry's icon $icon is not the installed one"
metainfo=$share/metainfo/$app_id.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" \
    || fail "appstreamcli refused the metainfo: $(cat "$work/appstream.log")"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not $version"
provided=$(sed -n 's/ *<binary>\(.*\)<\/binary>/\1/p' "$metainfo" | sort | tr '\n' ' ')
expected=$(printf '%s\n' "${programs[@]}" | sort | tr '\n' ' ')
[ "$provided" = "$expected" ] || fail "the metainfo provides $provided, not $expected"

for program in "${programs[@]}"; do
    page=$share/man/man1/$program.1.gz
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$program.1: $warnings"
    shown=$(env -i PATH=/usr/bin:/bin "$prefix/bin/$program" --version) \
        || fail "$program --version failed"
    [ "$shown" = "$program $version" ] || fail "$program --version gives $shown"
    # Every option the program lists, in the page's own words (roff writes - as \-).
    for option in $(env -i PATH=/usr/bin:/bin "$prefix/bin/$program" --help \
                    | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        zgrep -q -- "${option//-/\\\\-}" "$page" || fail "$program.1 does not tell $option"
    done
done

# The installed program, with nothing of the build tree to lean on.
(cd "$work" && exec env -i DISPLAY="$DISPLAY" HOME="$work" \
    XDG_RUNTIME_DIR="$work" PATH=/usr/bin:/bin "$prefix/bin/$exec_program") 2>"$work/terminal.err" &
pids+=($!)
terminal=$!
timeout 10 xdotool search --sync --onlyvisible --class glcdterm >/dev/null \
    || fail "the installed glcdterm opened no window: $(cat "$work/terminal.err")"
kill -TERM "$terminal"
wait "$terminal" || true

# The Debian package: the same files, the Qt 6 packages as its dependencies.
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log") \
    || fail "cpack failed: $(cat "$work/cpack.log")"
deb=$(ls "$work"/package/glcdterm_*.deb)
contents=$(dpkg-deb -c "$deb")
for file in "${files[@]}"; do
    grep -q " \./usr/$file\$" <<<"$contents" || fail "the package lacks /usr/$file"
done
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6serialport6 qt6-qpa-plugins; do
    grep -q "\b$package\b" <<<"$depends" || fail "the package does not depend on $package: $depends"
done
# Every Qt library a program links comes with a package the package depends on.
for program in "${programs[@]}"; do
    for library in $(objdump -p "$prefix/bin/$program" | awk '$1 == "NEEDED" && $2 ~ /^libQt6/ { print $2 }'); do
        owner=$(dpkg -S "*/$library" | head -n 1 | cut -d: -f1)
        grep -q "\b$owner\b" <<<"$depends" \
            || fail "bin/$program links $library of $owner, which the package does not depend on"
    done
done
echo "1 passed, 0 failed"
