#!/usr/bin/env bash
# Staging speed. For packaged tools carrying images of several sizes, runs
# `tolvex-pc run C:\TOLVEX.EXE /NR` (check, copy to DOSROM, flash request)
# and, on the same package, `cp PACKAGE COPY && grep -c -F '$CN1368$' PACKAGE`,
# alternately, RUNS times each. Prints per size the medians of the pairwise
# wall and CPU (user + system) ratios, the medians of both commands' wall and
# CPU seconds, and the largest peak resident set (/usr/bin/time -v) of each.
#
#   bench/staging.sh [SIZE ...]    SIZE in MiB, or 64B for a 64-byte image
#                                  (default: 64B 1 8 64 256)
#   RUNS=5  BUILD_DIR=build-release  WORK=<new temporary folder>
#
# Builds the Release configuration first. Needs about three times the
# largest package in free space under WORK.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -x /usr/bin/time ]; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq time
fi
bash scripts/install-deps.sh

build=${BUILD_DIR:-build-release}
runs=${RUNS:-5}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tolvex tolvex-pc -j"$(nproc)" >/dev/null
pc=$(realpath "$build/tolvex-pc")
program=$(realpath "$build/tolvex")

work=${WORK:-$(mktemp -d)}
mkdir -p "$work"
trap 'rm -rf "$work/drive" "$work/nvram" "$work/copy" "$work/image" "$work"/*.times "$work"/*.rss' EXIT

# Runs a command under bash's `time` (millisecond figures) and
# /usr/bin/time -v (peak resident set); appends "wall cpu rss_kib" to $1.
measure() {
    local out=$1
    shift
    local TIMEFORMAT='%3R %3U %3S' timing status=0
    timing=$({ time /usr/bin/time -v -o "$work/last.rss" "$@" >/dev/null 2>&1 || status=$?; } 2>&1)
    if [ "$status" -ne 0 ]; then
        echo "failed ($status): $*" >&2
        exit 1
    fi
    local rss
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/last.rss")
    awk -v t="$timing" -v rss="$rss" 'BEGIN { split(t, f, " "); printf "%.3f %.3f %s\n", f[1], f[2] + f[3], rss }' >>"$out"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "program: $program ($(stat -c %s "$program") bytes), $runs runs of each command per size"
printf '%-8s %10s %9s | %9s %9s %9s | %9s %9s %9s\n' size "wall x" "cpu x" "run wall" "run cpu" "run RSS" "cp wall" "cp cpu" "cp RSS"
for size in ${*:-64B 1 8 64 256}; do
    if [ "$size" = 64B ]; then bytes=64; else bytes=$((size * 1024 * 1024)); fi
    rm -rf "$work/drive" "$work/nvram" "$work/copy"
    mkdir -p "$work/drive" "$work/nvram"
    "$pc" make-image --model DEMO-B450M --version 1.10 --size "$bytes" -o "$work/image"
    "$pc" pack --program "$program" --image "$work/image" -o "$work/drive/TOLVEX.EXE"
    rm -f "$work/image"
    package="$work/drive/TOLVEX.EXE"
    rm -f "$work/run.times" "$work/cp.times"
    # One of each first, to warm the page cache and create the outputs.
    measure "$work/warm.times" "$pc" run --drive C="$work/drive" --nvram "$work/nvram" -- 'C:\TOLVEX.EXE' /NR
    measure "$work/warm.times" sh -c 'cp "$1" "$2" && grep -c -F "\$CN1368\$" "$1"' sh "$package" "$work/copy"
    for ((i = 0; i < runs; i++)); do
        measure "$work/run.times" "$pc" run --drive C="$work/drive" --nvram "$work/nvram" -- 'C:\TOLVEX.EXE' /NR
        measure "$work/cp.times" sh -c 'cp "$1" "$2" && grep -c -F "\$CN1368\$" "$1"' sh "$package" "$work/copy"
    done
    wall_ratio=$(paste -d' ' "$work/run.times" "$work/cp.times" | awk '{ print ($4 > 0) ? $1 / $4 : "inf" }' | median)
    cpu_ratio=$(paste -d' ' "$work/run.times" "$work/cp.times" | awk '{ print ($5 > 0) ? $2 / $5 : "inf" }' | median)
    printf '%-8s %9.2fx %8.2fx | %8.3fs %8.3fs %6.1f MB | %8.3fs %8.3fs %6.1f MB\n' \
        "$([ "$size" = 64B ] && echo 64B || echo "${size}MiB")" "$wall_ratio" "$cpu_ratio" \
        "$(cut -d' ' -f1 "$work/run.times" | median)" "$(cut -d' ' -f2 "$work/run.times" | median)" \
        "$(cut -d' ' -f3 "$work/run.times" | sort -g | tail -1 | awk '{ print $1 / 1000 }')" \
        "$(cut -d' ' -f1 "$work/cp.times" | median)" "$(cut -d' ' -f2 "$work/cp.times" | median)" \
        "$(cut -d' ' -f3 "$work/cp.times" | sort -g | tail -1 | awk '{ print $1 / 1000 }')"
    rm -f "$work/drive/TOLVEX.EXE" "$work/drive/DOSROM" "$work/copy"
done
