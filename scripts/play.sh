#!/usr/bin/env bash
# Installs what is missing, builds the release preset and plays the 1983 game on the demo ROM
# set in a window (--game drv: the sequel on its demo set). Without a display it makes a headless
# demo run of that game instead and says where its screenshots, WAV recording and statistics are.
# Arguments are passed to the program as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  if [ $# -gt 0 ]; then
    exec build/bin/VantorrCorvaneArcadeRE "$@"
  fi
  # The launcher is not built yet: start the 1983 game directly.
  exec build/bin/VantorrCorvaneArcadeRE --game corvane
fi

# No display: a headless demo run of the chosen game (the arguments go to the program too).
game=corvane
previous=""
for a in "$@"; do
  if [ "$previous" = "--game" ] && [ "$a" = drv ]; then game=drv; fi
  previous="$a"
done
out="$(pwd)/build/headless-demo-$game"
mkdir -p "$out"
build/bin/corvane-headless "$@" --script scripts/headless-demo.txt --passes 1200 \
  --shot 580 "$out/attract.png" --shot 1100 "$out/play.png" --wav "$out/demo.wav" --stats "$out/stats.txt"
echo "No display: ran the $game demo headless for 1200 passes."
echo "  screenshots: $out/attract.png $out/play.png"
echo "  recording:   $out/demo.wav"
echo "  statistics:  $out/stats.txt"
echo "  log:         $(pwd)/build/bin/$game.log"
