#!/usr/bin/env bash
# The main job, start to end on the simulated demo board: installs what is
# missing, builds the tool and the host program, makes an update image for
# the demo board, packs it into the tool, runs the packaged tool with /NR on
# a drive of its own (./demo/drive-c) and shows the staged file "DOSROM" and
# the flash request variable it left in the NVRAM folder (./demo/nvram).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --target tolvex tolvex-pc -j"$(nproc)"

pc="$build/tolvex-pc"
demo=demo
rm -rf "$demo"
mkdir -p "$demo/drive-c/TOOLS" "$demo/nvram"

echo "== Update image for the demo board (model DEMO-B450M, version 1.10)"
"$pc" make-image --model DEMO-B450M --version 1.10 --date 2026-11-20 --tag DEMO -o "$demo/update.rom"
echo "== Packaged tool C:\\TOOLS\\TOLVEX.EXE = tolvex + update.rom"
"$pc" pack --program "$build/tolvex" --image "$demo/update.rom" -o "$demo/drive-c/TOOLS/TOLVEX.EXE"
ls -l "$demo/update.rom" "$demo/drive-c/TOOLS/TOLVEX.EXE"

echo "== Run: C:\\TOOLS\\TOLVEX.EXE /NR"
status=0
"$pc" run --drive C="$demo/drive-c" --nvram "$demo/nvram" --report "$demo/report.json" \
    -- 'C:\TOOLS\TOLVEX.EXE' /NR || status=$?
echo "== Exit status: $status"
cat "$demo/report.json"; echo

echo "== Staged file C:\\TOOLS\\DOSROM"
ls -l "$demo/drive-c/TOOLS/DOSROM"
if cmp -s "$demo/drive-c/TOOLS/DOSROM" "$demo/drive-c/TOOLS/TOLVEX.EXE"; then
    echo "identical to the packaged tool, byte for byte"
fi
image_offset=$(( $(stat -c %s "$build/tolvex") + 25 ))
echo "-- head of the file (the tool's program):"
od -A x -t x1z -N 16 "$demo/drive-c/TOOLS/DOSROM"
echo "-- leading area \"\$OFFSET\$\" and the first image bytes, image at offset $image_offset:"
od -A x -t x1z -j $(( image_offset - 25 )) -N 41 "$demo/drive-c/TOOLS/DOSROM"
echo "-- trailer:"
od -A x -t x1z -j $(( $(stat -c %s "$demo/drive-c/TOOLS/DOSROM") - 32 )) -N 32 "$demo/drive-c/TOOLS/DOSROM"

echo "-- what it holds:"
"$pc" inspect "$demo/drive-c/TOOLS/DOSROM"

echo "== Flash request variable in $demo/nvram"
"$pc" nvram "$demo/nvram" --name NoxELUtility
exit "$status"
