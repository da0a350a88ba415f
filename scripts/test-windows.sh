#!/usr/bin/env bash
# The Windows cross build and its tests under Wine: installs what is missing, builds the native
# build-time tools in build/ if they are missing, then configures and builds the `windows` preset
# (build-windows/) and runs its tests through Wine (under a virtual X server without a display).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs="$(nproc)"
# selector_tls_serve is no build tool: the launcher's Windows suite talks HTTPS to it natively;
# corvane-release-pack packs the Windows download in the release suite, and
# selector_release_update_test drives the Windows launcher's end-to-end update under Wine.
host_tools=(m6809-asm m6809-recompile m6809-vectors-gen corvane-proms m6809-randprog corvane-demo-pack
            drv-demo-pack corvane-romset-binding selector_tls_serve corvane-release-pack selector_release_update_test)
missing=()
for t in "${host_tools[@]}"; do
  [ -x "build/bin/$t" ] || missing+=("$t")
done
if [ ${#missing[@]} -gt 0 ]; then
  [ -f build/CMakeCache.txt ] || cmake --preset release
  cmake --build --preset release -j "$jobs" --target "${missing[@]}"
fi
cmake --preset windows
cmake --build --preset windows -j "$jobs"
run=(ctest --preset windows -j "$jobs" --timeout 900)
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 1280x720x24" "${run[@]}"
else
  "${run[@]}"
fi
