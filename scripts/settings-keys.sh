#!/usr/bin/env bash
# Every engine setting is read and written through its key (app/EngineSettings.h):
# no source file outside the configuration store looks a setting up by its text.
#
#   settings-keys.sh <source root>   exit 1 and list the lookups found
#
# Allowed: data/ (the store and the keys themselves), the console's config
# commands (names the player types) and the render-path loader (names a
# render-path file gives). Tests and fuzz targets drive the store directly;
# build folders are skipped.
set -euo pipefail
root="${1:?usage: settings-keys.sh <source root>}"
cd "$root"

folders=()
for dir in */; do
    dir="${dir%/}"
    case "$dir" in
    tests | fuzz | assets) continue ;;
    esac
    [ -e "$dir/CMakeCache.txt" ] && continue
    folders+=("$dir")
done
[ "${#folders[@]}" -eq 0 ] && exit 0

# A lookup of a variable at all, a store call given text, the removed text
# accessors.
pattern='GetVar\(|(SetFromText|ResetVar|Register(Int|Float|Bool|Name|Vec4))\([^;]*(FromText|Id\(|")|EngineSettings::(Var|Get[A-Za-z0-9]*|Set[A-Za-z]*)\(|GameplayConfigFloat\('
found=$(grep -rnE --include='*.cpp' --include='*.h' "$pattern" "${folders[@]}" |
    grep -vE '^(data/|app/ConsoleCommands_Config\.cpp:|render/NRenderPathLoader\.cpp:)' |
    LC_ALL=C sort -t: -k1,1 -k2,2n || true)
if [ -n "$found" ]; then
    echo "Settings looked up by text instead of through their keys (app/EngineSettings.h):"
    echo "$found"
    exit 1
fi
echo "Every setting is used through its key."
