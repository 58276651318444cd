#!/usr/bin/env bash
# Sets up the machine, builds engine and data, and runs the game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec "$root/build/Marrowby_TOSK" "$@"
