#!/usr/bin/env bash
# Builds Cubeshore and runs every test (installing what they need): the
# normal build, then the build with AddressSanitizer and UndefinedBehaviorSanitizer.
# Starts its own Xvfb when no display is set. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
need_packages "${game_packages[@]}" "${test_packages[@]}"

xvfb_pid=
stop_xvfb() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap stop_xvfb EXIT
if [ -z "${DISPLAY:-}" ]; then
    for number in $(seq 90 120); do
        [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] || break
    done
    # -noreset: a client connecting just as the last one leaves must not find the server resetting.
    Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$number"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$number" ] && break; sleep 0.1; done
fi

# Leaks of the GL driver and the X libraries are theirs, not the game's.
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCUBESHORE_TESTS=ON -DCUBESHORE_WERROR=ON "$@" >/dev/null
    cmake --build "$dir"
    ctest --test-dir "$dir" --output-on-failure -j2
}

run_build build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_build build/asan -DCMAKE_BUILD_TYPE=Debug -DCUBESHORE_SANITIZE=ON
# The file readers under libFuzzer, a minute each (CUBESHORE_FUZZ_SECONDS).
CC=clang CXX=clang++ run_build build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCUBESHORE_FUZZ=ON \
    -DCUBESHORE_TESTS=OFF -DCUBESHORE_TOOLS=OFF -DCUBESHORE_FUZZ_SECONDS="${CUBESHORE_FUZZ_SECONDS:-60}"
