# Sourced by the scripts: installs what is missing on a Debian machine, then
# configures and builds into $build_dir with the extra CMake arguments given to
# configure_and_build; only the targets in build_targets when it is set.
set -euo pipefail

build_targets=()
# What scripts/run builds: the programs it starts, nothing of the tests.
run_targets=(glcdterm glcdterm-sim)
root_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# fonts-freefont-ttf draws the console's pictures of control characters. The
# accessibility tests run their own buses (dbus-daemon, at-spi2-core, gdbus from
# libglib2.0-bin) and read them through the system Python's AT-SPI bindings;
# desktop-file-utils and appstream check the installed desktop files, man-db
# the man pages, lintian the Debian package. twm is the window manager of the
# desktop that the tests using X must keep off.
packages=(cmake ninja-build g++ qt6-base-dev qt6-serialport-dev libgl-dev fonts-freefont-ttf
          xvfb xauth x11-utils xdotool twm clang-format
          dbus-daemon at-spi2-core libglib2.0-bin python3 python3-gi gir1.2-atspi-2.0
          desktop-file-utils appstream man-db lintian)

install_missing() {
    local missing=()
    for package in "${packages[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

# Fails on any C++ file that differs from its form under the repository's .clang-format.
check_format() {
    git -C "$root_dir" ls-files -z '*.cpp' '*.h' \
        | (cd "$root_dir" && xargs -0 clang-format --dry-run --Werror)
}

configure() {
    cmake -S "$root_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

configure_and_build() {
    configure "$@"
    cmake --build "$build_dir" ${build_targets[@]:+--target "${build_targets[@]}"}
}
