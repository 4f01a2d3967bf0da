#!/usr/bin/env bash
# Installs the Debian packages that are missing (through sudo when not root).
# Run by itself: what building, installing and packaging the game and the
# map tool need (the README's commands). Sourced by play.sh and test.sh.

need_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    # env after sudo: sudo passes on no variable set before it.
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    # Fonts installed in one order can leave fontconfig's cache of them stale;
    # every program that reads fonts (openbox at each start) would rebuild it.
    if command -v fc-cache >/dev/null; then
        "${sudo[@]}" fc-cache -s
    fi
}

# cpack -G DEB: dpkg-shlibdeps (dpkg-dev) and file.
package_packages=(dpkg-dev file)
game_packages=(build-essential cmake ninja-build pkg-config freeglut3-dev libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri libpng-dev libx11-dev libxext-dev)
test_packages=(xvfb xauth xdotool openbox i3-wm jwm mutter strace fontconfig wmctrl imagemagick lintian libx11-dev libxtst-dev libgtest-dev libbenchmark-dev e2fsprogs clang libclang-rt-14-dev
    exfat-fuse exfatprogs fuse3 util-linux)

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    need_packages "${game_packages[@]}" "${package_packages[@]}"
fi
