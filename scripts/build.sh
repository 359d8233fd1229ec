#!/usr/bin/env bash
# Configures and builds VEMI in build/ (Ninja, ccache), after installing what
# is missing.  Extra arguments go to CMake's configure step.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

echo "== installing missing packages"
bash scripts/setup.sh

for tool in cmake ninja g++; do
  command -v "$tool" >/dev/null 2>&1 || { echo "build: error: '$tool' is missing after set-up" >&2; exit 1; }
done

build_dir=${VEMI_BUILD_DIR:-build}
echo "== configuring in $build_dir"
cmake -S . -B "$build_dir" -G Ninja "$@"
echo "== building"
cmake --build "$build_dir" --parallel "$(nproc)"
