#!/bin/sh
# Runs the 30,000-row re-import benchmark and papaparse 5 in Node on the same CSV, one
# after the other, so that both figures come from the same state of the machine.
# Usage: bench/ingest/compare_papaparse.sh [BUILD_DIR]   (default build/bench)
set -eu
build=${1:-build/bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
npm install --prefix "$work" --no-save --no-audit --no-fund --silent papaparse@5 >/dev/null
"$build/bench/estate/write_estate_csv" 30000 >"$work/estate.csv"
ls -l "$work/estate.csv"
NODE_PATH="$work/node_modules" node "$(dirname "$0")/papaparse_parse.cjs" "$work/estate.csv" 7
"$build/bench/ingest/bench_ingest" --benchmark_filter='BM_ReimportEndToEnd/30000'
