#!/bin/sh
# Renders the large report benchmark's PDF, hands its lines (pdftotext -bbox-layout) to
# jsPDF 4 in Node, then runs the report benchmark, so that both figures come from the same
# state of the machine.
# Usage: bench/report/compare_jspdf.sh [BUILD_DIR] [RUNS]   (defaults build/bench, 7 jsPDF
# runs; the benchmark makes its own 5 repetitions)
set -eu
build=${1:-build/bench}
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
npm install --prefix "$work" --no-save --no-audit --no-fund --silent jspdf@4 >/dev/null
"$build/bench/report/write_report_pdf" "$work/report.pdf"
pdftotext -bbox-layout "$work/report.pdf" "$work/lines.html"
NODE_PATH="$work/node_modules" node "$(dirname "$0")/jspdf_write.cjs" "$work/lines.html" "$runs"
"$build/bench/report/bench_report"
