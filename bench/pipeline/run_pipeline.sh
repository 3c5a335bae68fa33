#!/bin/sh
# Runs the whole chain through the command line on the shared benchmark estate, each step a
# process of its own, and prints every step's wall time and peak resident memory
# (/usr/bin/time), then the Node importer (papaparse + better-sqlite3, installed from the
# npm registry into a temporary folder) on the same file.
# Usage: bench/pipeline/run_pipeline.sh [BUILD_DIR] [RESOURCES ...]
#        (defaults build/bench, 30000 100000)
set -eu
build=${1:-build/bench}
[ $# -gt 0 ] && shift
sizes=${*:-30000 100000}
cli="$build/src/cli/vantrel-cli"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
npm install --prefix "$work/node" --no-save --no-audit --no-fund --silent \
    papaparse@5 better-sqlite3@12 >/dev/null

# step NAME COMMAND...: runs the command, prints "NAME  seconds  MiB  size of OUT if any".
step() {
    name=$1
    shift
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >"$work/out" 2>"$work/err" || {
        echo "$name failed:" >&2
        cat "$work/err" >&2
        exit 1
    }
    set -- $(cat "$work/time")
    printf '%-18s %7s s %7d MiB\n' "$name" "$1" $(($2 / 1024))
}

for n in $sizes; do
    db="$work/vantrel-$n.db"
    csv="$work/estate-$n.csv"
    "$build/bench/estate/write_estate_csv" "$n" >"$csv"
    echo "== $n resources, CSV $(($(wc -c <"$csv") / 1024)) KiB"
    "$cli" --db "$db" settings set import_max_mb 1024 >/dev/null
    project=$("$cli" --db "$db" projects create --name "Estate $n" --json |
        sed -n 's/.*"id": *"\([^"]*\)".*/\1/p' | head -n 1)
    step import "$cli" --db "$db" import "$project" "$csv"
    step analyze "$cli" --db "$db" analyze "$project"
    step assess "$cli" --db "$db" assess "$project"
    step "topology build" "$cli" --db "$db" topology build "$project"
    for format in svg png drawio; do
        step "topology $format" "$cli" --db "$db" topology export "$project" --format "$format" \
            --out "$work/diagram.$format"
        printf '%-18s %7d KiB\n' "  file" $(($(wc -c <"$work/diagram.$format") / 1024))
    done
    step "export xlsx" "$cli" --db "$db" export "$project" --format xlsx --out "$work/inventory.xlsx"
    step "export csv" "$cli" --db "$db" export "$project" --format csv --out "$work/migration.csv"
    step "node import" env NODE_PATH="$work/node/node_modules" node "$here/node_import.cjs" \
        "$csv" "$work/node-$n.db"
    rm -f "$db" "$db-wal" "$db-shm" "$work"/node-"$n".db*
done
