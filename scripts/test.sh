#!/usr/bin/env bash
# Sets up the machine, builds everything (data included) and runs the whole
# test suite twice: a normal build, then one under ASan + UBSan.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh

jobs=${VELK_JOBS:-$(nproc)}
export VELK_UNATTENDED=1
export SDL_AUDIODRIVER=dummy
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"
export XDG_DATA_HOME="$(mktemp -d)"
trap 'rm -rf "$XDG_DATA_HOME"' EXIT

run_suite() {
    local build="$1"
    shift
    bash scripts/build.sh "$build" "$@"
    # Windowed tests need a display; xvfb-run gives each run its own server.
    (cd "$build" && xvfb-run -a ctest --output-on-failure --no-tests=error -j"$jobs")
}

run_suite "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DVELK_SANITIZE=ON -DVELK_BENCH=OFF
