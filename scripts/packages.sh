# Sourced by play.sh and test.sh: installs the Debian packages that are missing.

need_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

game_packages=(build-essential cmake ninja-build pkg-config freeglut3-dev libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri libpng-dev libx11-dev)
test_packages=(xvfb xauth xdotool openbox wmctrl imagemagick dpkg-dev lintian libx11-dev libxtst-dev libgtest-dev libbenchmark-dev e2fsprogs clang libclang-rt-14-dev
    exfat-fuse exfatprogs fuse3 util-linux)
