#!/usr/bin/env bash
# Builds VEMI and starts the viewer.  It needs an X display: where there is
# none, run it under a virtual one:  xvfb-run -a bash scripts/run.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/build.sh

build_dir=${VEMI_BUILD_DIR:-build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: error: no display (DISPLAY is unset). Start it under a virtual display:" >&2
  echo "       xvfb-run -a bash scripts/run.sh" >&2
  exit 1
fi
echo "== starting $build_dir/app/vemi"
exec "$build_dir/app/vemi"
