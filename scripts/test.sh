#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs the whole test suite.
# Window and GL tests need a display: without one the suite runs under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
run=(ctest --preset release -j "$(nproc)" --timeout 900)
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 1280x720x24" "${run[@]}"
else
  "${run[@]}"
fi
