#!/usr/bin/env bash
# Configures and builds engine, tools and data into the given folder.
# Usage: build.sh <build folder> [extra cmake arguments...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
shift
cmake -S "$root" -B "$build" -G Ninja -DVELK_WERROR=ON "$@" >/dev/null
cmake --build "$build" -j"${VELK_JOBS:-$(nproc)}"
