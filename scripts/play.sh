#!/usr/bin/env bash
# Installs what is missing, builds what playing needs and opens the launcher (the game menu) in a
# window; with arguments it starts the program with them instead (--game corvane: the 1983 game,
# --game drv: the sequel, each on its demo ROM set). Without a display it makes a headless demo
# run of the chosen game (the 1983 game by default) and says where its screenshots, WAV recording
# and statistics are.
#
# Only the game, the display-less game and the demo ROM sets (with the tools that make them) are
# built, not the tests and benchmarks, and in the same build/ folder that scripts/test.sh uses:
# test.sh then reuses every object built here and compiles only the tests and benchmarks on top.
# (A separate folder configured without tests would leave build/ empty, and test.sh would
# compile the whole program a second time.) Each stage prints one line; the tools' own output
# goes to build/play-<stage>.log.
set -euo pipefail
cd "$(dirname "$0")/.."

play_targets=(VantorrCorvaneArcadeRE corvane-headless corvane_demo_roms drv_demo_roms)
mkdir -p build

# stage NUMBER NAME DESCRIPTION COMMAND...: runs the command with its output in the stage's log
# and ends the line with the time it took, or with the log's tail when it fails.
stage() {
  local number=$1 name=$2 what=$3
  shift 3
  local log="build/play-$name.log" start=$SECONDS
  printf 'play.sh [%s/4] %s: %s ... ' "$number" "$name" "$what"
  if "$@" >"$log" 2>&1; then
    echo "done in $((SECONDS - start)) s"
  else
    echo "FAILED after $((SECONDS - start)) s; the end of $log:"
    tail -n 30 "$log" >&2
    exit 1
  fi
}

stage 1 install "packages the build and the game need" scripts/install-deps.sh
stage 2 configure "release preset in build/" cmake --preset release
stage 3 build "${play_targets[*]} (the first build takes some minutes)" \
  cmake --build --preset release -j "$(nproc)" --target "${play_targets[@]}"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  if [ $# -gt 0 ]; then
    echo "play.sh [4/4] start: build/bin/VantorrCorvaneArcadeRE $*"
    exec build/bin/VantorrCorvaneArcadeRE "$@"
  fi
  echo "play.sh [4/4] start: build/bin/VantorrCorvaneArcadeRE (the launcher)"
  exec build/bin/VantorrCorvaneArcadeRE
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
stage 4 start "no display: a headless demo run of the $game game, 1200 passes" \
  build/bin/corvane-headless "$@" --script scripts/headless-demo.txt --passes 1200 \
  --shot 580 "$out/attract.png" --shot 1100 "$out/play.png" --wav "$out/demo.wav" --stats "$out/stats.txt"
echo "No display: ran the $game demo headless for 1200 passes."
echo "  screenshots: $out/attract.png $out/play.png"
echo "  recording:   $out/demo.wav"
echo "  statistics:  $out/stats.txt"
echo "  log:         $(pwd)/build/bin/$game.log"
