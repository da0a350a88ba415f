#!/usr/bin/env bash
# Golden outputs of the three machines (the 1983 game recompiled and interpreted, the sequel), so a
# change that should not change behaviour can be checked to be byte-identical.
#
#   scripts/golden.sh record DIR [BIN]    runs every case with BIN's corvane-headless into DIR
#   scripts/golden.sh compare DIR [BIN]   runs them again and compares with DIR; exit 1 on a difference
#
# BIN defaults to build/bin. Each case is one unpaced run (--turbo, the only mode whose output
# depends on nothing but the inputs) of a game, an engine, a screen mode (4:3, 16:9) and an input
# (attract mode, scripted play, board events). It keeps the statistics (without the wall time),
# .vec and PNG shots at several passes, the WAV and the NVRAM file the run writes (starting from
# none). The executable runs from a folder of its own, so the settings file beside it sets the mode.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"

usage() {
  echo "usage: $0 record|compare DIR [BIN]" >&2
  exit 2
}
[ $# -ge 2 ] || usage
mode="$1"
dir="$2"
bin="$(cd "${3:-$root/build/bin}" && pwd)"
case "$mode" in record | compare) ;; *) usage ;; esac
for f in corvane-headless roms; do
  [ -e "$bin/$f" ] || { echo "$0: $bin/$f is missing (build first)" >&2; exit 2; }
done

passes=2400
shots=(300 900 1800 2399)
games=("corvane recompiled" "corvane interpreted" "drv auto")
inputs=(attract play resets)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
out="$work/out"
mkdir -p "$out"

# One case into $out/NAME.
run_case() {
  local game="$1" engine="$2" wide="$3" input="$4"
  local name="$game-$engine-wide$wide-$input"
  local run="$work/run-$name" dest="$out/$name"
  mkdir -p "$run" "$dest"
  cp "$bin/corvane-headless" "$run/"
  local ini="corvane.ini"
  [ "$game" = drv ] && ini="drv.ini"
  printf '[main]\nwidescreen=%s\n' "$wide" >"$run/$ini"
  local args=(--game "$game" --engine "$engine" --romdir "$bin/roms" --turbo --passes "$passes"
    --nvram "$dest/nvram.nv" --stats "$dest/stats.raw" --wav "$dest/sound.wav")
  [ "$input" = attract ] || args+=(--script "$here/golden/$input.txt")
  for p in "${shots[@]}"; do args+=(--shot "$p" "$dest/shot-$p.vec" --shot "$p" "$dest/shot-$p.png"); done
  if ! (cd "$run" && ./corvane-headless "${args[@]}") >"$work/$name.log" 2>&1; then
    echo "$name: the run failed:" >&2
    cat "$work/$name.log" >&2
    return 1
  fi
  grep -v '^wall ' "$dest/stats.raw" >"$dest/stats.txt"
  rm "$dest/stats.raw"
}

count=0
for g in "${games[@]}"; do
  read -r game engine <<<"$g"
  for wide in 0 1; do
    for input in "${inputs[@]}"; do
      run_case "$game" "$engine" "$wide" "$input"
      count=$((count + 1))
    done
  done
done

if [ "$mode" = record ]; then
  rm -rf "$dir"
  mkdir -p "$(dirname "$dir")"
  cp -r "$out" "$dir"
  echo "golden: recorded $count cases in $dir"
  exit 0
fi

if diff -r -q "$dir" "$out" >"$work/diff.txt"; then
  echo "golden: $count cases identical to $dir"
  exit 0
fi
echo "golden: outputs differ from $dir:" >&2
cat "$work/diff.txt" >&2
for f in $(find "$out" -name stats.txt); do
  rel="${f#"$out"/}"
  [ -f "$dir/$rel" ] && ! cmp -s "$dir/$rel" "$f" && { echo "--- $rel" >&2; diff "$dir/$rel" "$f" >&2 || true; }
done
exit 1
