#!/usr/bin/env bash
# Builds VEMI with its tests and runs every test through CTest.
# Extra arguments go to ctest (for example: -L core).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

echo "== checking the include directions between layers"
python3 scripts/check_layers.py
echo "== checking that no two files of a library define a file-local name alike"
python3 scripts/check_unity_names.py

bash scripts/build.sh -DVEMI_BUILD_TESTS=ON

build_dir=${VEMI_BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=dummy
echo "== running the tests"
# Two slots a core: a test takes two, an end-to-end shard, mostly waiting
# for the program it drives, one (tests/CMakeLists.txt).
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$((2 * $(nproc)))" "$@"
