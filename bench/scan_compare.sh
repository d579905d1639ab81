#!/bin/sh
# The folder scan against find(1) on the same generated tree (5,000 folders, 50,000 files,
# 2,000 presentations). Usage: bench/scan_compare.sh [build folder] [runs]
set -eu
build=${1:-build}
runs=${2:-5}
bench="$build/bin/dw_scan_bench"
[ -x "$bench" ] || { echo "build dw_scan_bench first ($bench)" >&2; exit 1; }

tree=$(mktemp -d "${TMPDIR:-/tmp}/dw-scan-tree.XXXXXX")
trap 'rm -rf "$tree"' EXIT
"$bench" generate "$tree/tree"

find "$tree/tree" -iname '*.ppt*' >/dev/null  # warm the cache for both sides
times=""
for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    count=$(find "$tree/tree" -iname '*.ppt*' | wc -l)
    end=$(date +%s%N)
    times="$times $(( (end - start) / 1000 ))"
done
median=$(printf '%s\n' $times | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
printf 'find: %s files found; median %d.%01d ms over %s runs\n' "$count" \
    $((median / 1000)) $((median % 1000 / 100)) "$runs"

QT_QPA_PLATFORM=offscreen "$bench" scan "$tree/tree" "$runs"
