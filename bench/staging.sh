#!/usr/bin/env bash
# Staging speed against what a user would do by hand. For packaged tools
# carrying images of several sizes, runs in turn, RUNS times each on the same
# package:
#   run      tolvex-pc run C:\TOLVEX.EXE /NR (check, copy to DOSROM, flash request)
#   before   the same with BEFORE's tolvex-pc, when BEFORE is given
#   cp       cp PACKAGE COPY
#   cp+grep  cp PACKAGE COPY && grep -c -F '$CN1368$' PACKAGE > COUNT
# (grep's count goes to a file: with its output on /dev/null grep stops at
# the first match, which lies in the tool's own program part.)
# Prints per size and tool the medians of the pairwise wall and CPU (user +
# system) ratios against cp+grep and against cp alone, the medians of its
# wall and CPU seconds (bash `time`), its largest peak resident set
# (/usr/bin/time -v), and its read and write calls per MiB of package (one
# more run under strace -f -c); the same figures of the references follow.
#
#   bench/staging.sh [SIZE ...]    SIZE in MiB, or 64B for a 64-byte image
#                                  (default: 64B 1 8 64 256)
#   RUNS=5  BUILD_DIR=build-release  WORK=<new temporary folder>
#   BEFORE=DIR   a folder holding another build's tolvex-pc (a copy kept
#                from before a change), measured beside this one
#
# Builds the Release configuration first. Needs about three times the
# largest package in free space under WORK.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
[ -x /usr/bin/time ] || need+=(time)
command -v strace >/dev/null || need+=(strace)
if [ ${#need[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${need[@]}"
fi
bash scripts/install-deps.sh

build=${BUILD_DIR:-build-release}
runs=${RUNS:-5}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tolvex tolvex-pc -j"$(nproc)" >/dev/null
pc=$(realpath "$build/tolvex-pc")
program=$(realpath "$build/tolvex")
before=
if [ -n "${BEFORE:-}" ]; then
    before=$(realpath "$BEFORE/tolvex-pc")
    [ -x "$before" ] || { echo "no tolvex-pc in $BEFORE" >&2; exit 2; }
fi

work=${WORK:-$(mktemp -d)}
mkdir -p "$work"
trap 'rm -rf "$work/drive" "$work/nvram" "$work/copy" "$work/count" "$work/image" "$work"/*.times "$work"/*.calls "$work/last.rss"' EXIT

# The commands, by name (cp+grep is cp_grep here).
package="$work/drive/TOLVEX.EXE"
cmd_run=("$pc" run --drive C="$work/drive" --nvram "$work/nvram" -- 'C:\TOLVEX.EXE' /NR)
cmd_before=("$before" run --drive C="$work/drive" --nvram "$work/nvram" -- 'C:\TOLVEX.EXE' /NR)
cmd_cp=(cp "$package" "$work/copy")
cmd_cp_grep=(sh -c 'cp "$1" "$2" && grep -c -F "\$CN1368\$" "$1" > "$3"' sh "$package" "$work/copy" "$work/count")

# Runs a named command under bash's `time` (millisecond figures) and
# /usr/bin/time -v (peak resident set); appends "wall cpu rss_kib" to $2.
measure() {
    local -n cmd="cmd_${1/+/_}"
    local out=$2
    local TIMEFORMAT='%3R %3U %3S' timing status=0
    timing=$({ time /usr/bin/time -v -o "$work/last.rss" "${cmd[@]}" >/dev/null 2>&1 || status=$?; } 2>&1)
    if [ "$status" -ne 0 ]; then
        echo "failed ($status): ${cmd[*]}" >&2
        exit 1
    fi
    local rss
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/last.rss")
    awk -v t="$timing" -v rss="$rss" 'BEGIN { split(t, f, " "); printf "%.3f %.3f %s\n", f[1], f[2] + f[3], rss }' >>"$out"
}

# The read and write calls of one run of a named command and of the
# processes it starts, as "reads writes".
count_calls() {
    local -n cmd="cmd_${1/+/_}"
    strace -f -c -e trace=read,write -o "$work/strace.calls" "${cmd[@]}" >/dev/null 2>&1
    awk '$NF == "read" { r = $4 } $NF == "write" { w = $4 } END { print r + 0, w + 0 }' "$work/strace.calls"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Median of the pairwise ratios of column $3 of two time files.
ratio() { paste -d' ' "$1" "$2" | awk -v c="$3" '{ print ($(c + 3) > 0) ? $c / $(c + 3) : "inf" }' | median; }

tools=(run)
[ -n "$before" ] && tools+=(before)
commands=("${tools[@]}" cp cp+grep)

echo "program: $program ($(stat -c %s "$program") bytes), $runs runs of each command per size${before:+, before: $before}"
printf '%-7s %-8s | %-17s | %-17s | %8s %8s %8s | %9s %9s\n' size command "vs cp+grep" "vs cp" wall cpu RSS "reads" "writes"
printf '%-7s %-8s | %8s %8s | %8s %8s | %8s %8s %8s | %9s %9s\n' "" "" wall cpu wall cpu "" "" "" "per MiB" "per MiB"
for size in ${*:-64B 1 8 64 256}; do
    if [ "$size" = 64B ]; then bytes=64; else bytes=$((size * 1024 * 1024)); fi
    label=$([ "$size" = 64B ] && echo 64B || echo "${size}MiB")
    rm -rf "$work/drive" "$work/nvram" "$work/copy"
    mkdir -p "$work/drive" "$work/nvram"
    "$pc" make-image --model DEMO-B450M --version 1.10 --size "$bytes" -o "$work/image"
    "$pc" pack --program "$program" --image "$work/image" -o "$package"
    rm -f "$work/image"
    mib=$(stat -c %s "$package" | awk '{ print $1 / 1048576 }')
    for c in "${commands[@]}"; do rm -f "$work/$c.times"; done
    # One of each first, to warm the page cache and create the outputs.
    for c in "${commands[@]}"; do measure "$c" "$work/warm.times"; done
    # Rounds in turn, each starting with another command.
    for ((i = 0; i < runs; i++)); do
        for ((k = 0; k < ${#commands[@]}; k++)); do
            c=${commands[$(((i + k) % ${#commands[@]}))]}
            measure "$c" "$work/$c.times"
        done
    done
    for c in "${commands[@]}"; do
        read -r reads writes <<<"$(count_calls "$c")"
        if [ "$c" = cp ] || [ "$c" = cp+grep ]; then
            vs=$(printf '%8s %8s | %8s %8s' "" "" "" "")
        else
            vs=$(printf '%7.2fx %7.2fx | %7.2fx %7.2fx' "$(ratio "$work/$c.times" "$work/cp+grep.times" 1)" \
                "$(ratio "$work/$c.times" "$work/cp+grep.times" 2)" "$(ratio "$work/$c.times" "$work/cp.times" 1)" \
                "$(ratio "$work/$c.times" "$work/cp.times" 2)")
        fi
        printf '%-7s %-8s | %s | %7.3fs %7.3fs %5.1f MB | %9.1f %9.1f\n' "$label" "$c" "$vs" \
            "$(cut -d' ' -f1 "$work/$c.times" | median)" "$(cut -d' ' -f2 "$work/$c.times" | median)" \
            "$(cut -d' ' -f3 "$work/$c.times" | sort -g | tail -1 | awk '{ print $1 / 1000 }')" \
            "$(awk -v n="$reads" -v m="$mib" 'BEGIN { print n / m }')" "$(awk -v n="$writes" -v m="$mib" 'BEGIN { print n / m }')"
    done
    rm -f "$package" "$work/drive/DOSROM" "$work/copy" "$work/count"
done
