#!/usr/bin/env bash
# Builds Cubeshore and runs every test (installing what they need): the
# normal build, the build with AddressSanitizer and UndefinedBehaviorSanitizer,
# and the file readers and play under libFuzzer. Starts its own Xvfb when no display is
# set. Exits non-zero on any failure, after running everything.
#
# Most tests spend their time waiting on a game or on the display, so the
# stages overlap: the sanitizer build and the fuzz targets compile (at a
# lower priority) while the normal build's tests run, and the fuzzers run
# beside the sanitizer build's tests. Each stage's output is printed whole,
# in order.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
need_packages "${game_packages[@]}" "${package_packages[@]}" "${test_packages[@]}"

xvfb_pid=
stop() {
    local job
    for job in $(jobs -p); do kill "$job" 2>/dev/null || true; done
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap stop EXIT
mkdir -p build
if [ -z "${DISPLAY:-}" ]; then
    # -displayfd: Xvfb takes a display number no other server holds and writes
    # it once it accepts connections, so the display used is certainly this one.
    # -noreset: a client connecting just as the last one leaves must not find the server resetting.
    : >build/xvfb.number
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>build/xvfb.number >build/xvfb.log 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 300); do
        [ "$(wc -l <build/xvfb.number)" -gt 0 ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ "$(wc -l <build/xvfb.number)" -eq 0 ]; then
        echo "test.sh: Xvfb did not start (it said: $(tr '\n' ' ' <build/xvfb.log))" >&2
        exit 1
    fi
    export DISPLAY=":$(cat build/xvfb.number)"
fi

# Leaks of the GL driver and the X libraries are theirs, not the game's.
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Tests at once: more than the two cores, since most of them wait.
parallel=${CUBESHORE_TEST_PARALLEL:-6}
started=$SECONDS
timings=()
failed=()
# timed NAME COMMAND...: runs the command and notes its time and outcome.
timed() {
    local name=$1 begin=$SECONDS status=0
    shift
    "$@" || status=$?
    timings+=("$name: $((SECONDS - begin)) s$([ $status -eq 0 ] || echo ', FAILED')")
    [ $status -eq 0 ] || failed+=("$name")
    return $status
}
# in_background LOG COMMAND...: the command (or shell function) at a lower
# priority, its output kept in LOG; `finish NAME LOG` then waits for it and
# prints the output.
in_background() {
    local log=$1
    shift
    background_began=$SECONDS
    rm -f "$log.took"
    (
        renice -n 10 -p $BASHPID >/dev/null
        status=0
        "$@" || status=$?
        echo $((SECONDS - background_began)) >"$log.took"
        exit $status
    ) >"$log" 2>&1 &
    background=$!
}
finish() {
    local name=$1 log=$2 status=0
    wait "$background" || status=$?
    echo "---------------- $name$([ $status -eq 0 ] || echo ': FAILED')"
    cat "$log"
    timings+=("$name (beside the tests above): $(cat "$log.took" 2>/dev/null || echo '?') s$([ $status -eq 0 ] || echo ', FAILED')")
    [ $status -eq 0 ] || failed+=("$name")
    return $status
}
report() {
    echo "---------------- times"
    printf '%s\n' "${timings[@]}" "in all: $((SECONDS - started)) s"
    if [ ${#failed[@]} -gt 0 ]; then
        echo "FAILED: ${failed[*]}"
        exit 1
    fi
}

configure() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCUBESHORE_WERROR=ON "$@" >/dev/null
}
configure build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCUBESHORE_TESTS=ON
# The benchmarks are built (not run) with the sanitizer build, so that one
# that no longer compiles is seen.
configure build/asan -DCMAKE_BUILD_TYPE=Debug -DCUBESHORE_SANITIZE=ON -DCUBESHORE_TESTS=ON -DCUBESHORE_BENCHMARKS=ON
# Play under libFuzzer for a minute (CUBESHORE_FUZZ_SECONDS), and beside it the
# two file readers, half a minute each (tests/fuzz/CMakeLists.txt).
CC=clang CXX=clang++ configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCUBESHORE_FUZZ=ON \
    -DCUBESHORE_TESTS=OFF -DCUBESHORE_TOOLS=OFF -DCUBESHORE_FUZZ_SECONDS="${CUBESHORE_FUZZ_SECONDS:-60}"
# The sanitizer build and the fuzz targets compile side by side, beside the
# normal tests: at a low priority beside the sanitizer tests the fuzz build
# would get little of the processors and hold up the end.
later_builds() {
    local status=0
    cmake --build build/fuzz --target fuzz_texture_reader fuzz_map_loader fuzz_play >build/fuzz-build.log 2>&1 &
    local fuzz_build=$!
    cmake --build build/asan || status=$?
    wait "$fuzz_build" || { status=$?; echo "the fuzz build failed:"; }
    cat build/fuzz-build.log
    return $status
}
fuzz() { ctest --test-dir build/fuzz --output-on-failure -j2; }
run_tests() { ctest --test-dir "$1" --output-on-failure -j "$parallel"; }

timed "normal build" cmake --build build/test || report
in_background build/builds.log later_builds
timed "normal tests" run_tests build/test || true
finish "sanitizer build and fuzz build" build/builds.log || report
in_background build/fuzz.log fuzz
timed "sanitizer tests" run_tests build/asan || true
finish "fuzzers" build/fuzz.log || true
report
