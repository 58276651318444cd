#!/usr/bin/env bash
# The source tree's layers, measured from the code: lines per folder, include
# arrows between folders, floors, arrows that reach a folder the including
# folder's library does not stand on, and groups of files inside one folder
# that include each other.
#
#   layers.sh figures <layers file> [source root]   print the figures
#   layers.sh check <layers file> [source root]     exit 1 when a folder
#                           includes from a folder its library does not link
#
# The layers file has one line per library folder: "<folder> <dependency
# folders>..." (the build writes it as layers.txt; programs are the top).
# A file belongs to the deepest listed folder that holds it. The source root
# is this tree unless given; tests, benchmarks, fuzz targets and build
# folders are left out.
set -euo pipefail
mode=${1:?usage: layers.sh figures|check <layers file> [source root]}
layers=$(realpath "${2:?usage: layers.sh figures|check <layers file> [source root]}")
cd "${3:-$(dirname "$0")/..}"

unit_awk='
function unit(path,  best, f) {
    best = ""
    for (f in folders)
        if (index(path, f "/") == 1 && length(f) > length(best))
            best = f
    return best == "" ? "(none)" : best
}'
files=$(mktemp)
includes=$(mktemp)
trap 'rm -f "$files" "$includes"' EXIT
for dir in */; do
    dir=${dir%/}
    case $dir in
    tests | bench | fuzz) continue ;;
    esac
    [ -e "$dir/CMakeCache.txt" ] || find "$dir" -name '*.cpp' -o -name '*.h'
done | sort > "$files"
# "<from folder> <to folder> <from file> <to file>" for every include of a file of the tree
xargs grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' < "$files" |
    awk -F: -v layers="$layers" "$unit_awk"'
        BEGIN { while ((getline line < layers) > 0) { split(line, w, " "); folders[w[1]] = 1 } }
        { inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc); print unit($1), unit(inc), $1, inc }' |
    while read -r from to file inc; do [ -f "$inc" ] && echo "$from $to $file $inc"; done > "$includes"

# Arrows that reach outside the including folder's dependencies (transitively).
violations() {
    awk -v layers="$layers" '
        BEGIN { while ((getline line < layers) > 0) { n = split(line, w, " "); deps[w[1]] = ""; for (i = 2; i <= n; i++) deps[w[1]] = deps[w[1]] " " w[i] } }
        function reaches(a, b,  list, n, i) {
            if (a == b) return 1
            if ((a, b) in memo) return memo[a, b]
            memo[a, b] = 0
            n = split(deps[a], list, " ")
            for (i = 1; i <= n; i++) if (reaches(list[i], b)) { memo[a, b] = 1; return 1 }
            return 0 }
        $1 != $2 && !reaches($1, $2) { print }' "$includes"
}

if [ "$mode" = check ]; then
    bad=$(violations)
    if [ -n "$bad" ]; then
        echo "Includes from a folder its library does not stand on:"
        echo "$bad" | awk '{ print "  " $3 " -> " $4 }'
        exit 1
    fi
    echo "layers: no folder includes from a folder above it"
    exit 0
fi

echo "== lines per folder"
xargs wc -l < "$files" | awk -v layers="$layers" "$unit_awk"'
    BEGIN { while ((getline line < layers) > 0) { split(line, w, " "); folders[w[1]] = 1 } }
    $2 != "total" { lines[unit($2)] += $1; total += $1 }
    END { for (f in lines) printf "%-28s %6d %5.1f%%\n", f, lines[f], 100 * lines[f] / total; printf "%-28s %6d\n", "total", total }' | sort -k2 -nr
echo "== floors (1 = ground: a folder stands one above the highest it depends on)"
awk '{ n = split($0, w, " "); deps[w[1]] = ""; for (i = 2; i <= n; i++) deps[w[1]] = deps[w[1]] " " w[i]; order[++count] = w[1] }
    function floor_of(f,  list, n, i, best, x) {
        if (f in floors) return floors[f]
        floors[f] = 1; best = 0; n = split(deps[f], list, " ")
        for (i = 1; i <= n; i++) { x = floor_of(list[i]); if (x > best) best = x }
        return floors[f] = best + 1 }
    END { for (i = 1; i <= count; i++) printf "%2d %s\n", floor_of(order[i]), order[i] }' "$layers" | sort -n
echo "== arrows between folders (count, first include)"
awk '$1 != $2 { k = $1 " -> " $2; c[k]++; if (!(k in ex)) ex[k] = $3 " -> " $4 }
    END { for (k in c) printf "%-50s %4d  %s\n", k, c[k], ex[k] }' "$includes" | sort
echo "== arrows to a folder not below (count, first include)"
violations | awk '{ k = $1 " -> " $2; c[k]++; if (!(k in ex)) ex[k] = $3 " -> " $4 }
    END { for (k in c) printf "%-50s %4d  %s\n", k, c[k], ex[k]; if (length(c) == 0) print "none" }' | sort
echo "== include circles inside one folder (a file is its .h and .cpp together)"
awk '
    function mod(p) { sub(/\.(cpp|h)$/, "", p); return p }
    function strong(v,  i, w, n, members) {
        idx[v] = low[v] = ++counter; stack[++sp] = v; on[v] = 1
        for (i = 1; i <= deg[v]; i++) { w = adj[v, i]
            if (!(w in idx)) { strong(w); if (low[w] < low[v]) low[v] = low[w] }
            else if (on[w] && idx[w] < low[v]) low[v] = idx[w] }
        if (low[v] == idx[v]) { n = 0; members = ""
            do { w = stack[sp--]; on[w] = 0; n++; members = members " " w } while (w != v)
            if (n > 1) { circles++; print n ":" members } } }
    $1 == $2 { a = mod($3); b = mod($4); if (a == b) next
        if (!((a, b) in seen)) { seen[a, b] = 1; adj[a, ++deg[a]] = b }
        nodes[a] = 1; nodes[b] = 1 }
    END { for (v in nodes) if (!(v in idx)) strong(v); print "circles: " circles + 0 }' "$includes" | sort -t: -k1 -nr
