#!/usr/bin/env bash
# Builds Cubeshore (installing what it needs) and starts it in the repository
# folder, which holds img/ and where map.bmp is read and written.
# Arguments go on to the game (GLUT reads them, e.g. -display :1).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
need_packages "${game_packages[@]}"

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target cubeshore
exec ./build/release/cubeshore "$@"
