#!/usr/bin/env bash
# Sets up the machine, builds engine and data, and runs the game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ -x "$root/build/Marrowby_TOSK" ]; then
    exec "$root/build/Marrowby_TOSK" "$@"
fi
echo "Built the engine libraries and tests; the Marrowby_TOSK program is not part of this build yet."
