#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for SECONDS (default 60),
# one after the other, starting from its seed corpus. Fails when any
# target finds a crash, a sanitizer report, a broken invariant, a timeout
# or a leak; the input is kept in $BUILD_DIR/findings/<target>/.
#
#   scripts/fuzz.sh [SECONDS]          every target
#   TARGETS="strings stage_log" scripts/fuzz.sh 600
#   SKIP_BUILD=1 scripts/fuzz.sh 60    run what was built (several runs at once)
#
# Inputs the runs add are kept in $BUILD_DIR/corpus/<target>/, so a later
# run goes on from there; fuzz/corpus/ holds only the seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${BUILD_DIR:-build-fuzz}
all="image_check staging_copy acpi_walk smi_variables profile_records stage_log text_description board_files strings kernel_files staged_file"
targets=${TARGETS:-$all}

declare -A dict=(
  [image_check]=image [staging_copy]=image [acpi_walk]=acpi [smi_variables]=variables
  [profile_records]=variables [text_description]=text [board_files]=board [staged_file]=image
)

if [ -z "${SKIP_BUILD:-}" ]; then
  cxx=$(command -v clang++-14 || command -v clang++)
  cc=$(command -v clang-14 || command -v clang)
  CC=$cc CXX=$cxx cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEX_FUZZ=ON >/dev/null
  cmake --build "$build" -j"$(nproc)" --target $(for t in $targets; do printf 'fuzz_%s ' "$t"; done)
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for t in $targets; do
  corpus="$build/corpus/$t"
  findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings"
  options=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$findings/")
  [ -n "${dict[$t]:-}" ] && options+=(-dict="fuzz/dict/${dict[$t]}.dict")
  echo "== $t: ${seconds}s"
  log="$build/fuzz-$t.log"
  if "$build/fuzz_$t" "${options[@]}" "$corpus" "fuzz/corpus/$t" >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^#[0-9]+ +DONE' "$log" | sed 's/^/   /'
  else
    failed+=("$t")
    grep -E 'invariant broken|ERROR:|SUMMARY:|Test unit written' "$log" | sed 's/^/   /' || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "findings in: ${failed[*]} (inputs in $build/findings/)"
  exit 1
fi
