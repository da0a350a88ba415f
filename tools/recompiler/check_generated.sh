#!/usr/bin/env bash
# Regenerates every program the build generates (the demo 1983 programs, the single-instruction
# vectors, the recompiler's test programs) with a given m6809-recompile and compares the files,
# the --dump listings and the messages byte for byte with a recorded copy. A change to the
# generator that is meant to keep its output proves it here. The vectors are written by
# m6809-vectors-gen (tools/vectors) through the generator's instruction emitter; the one beside
# RECOMPILE is used.
#
#   check_generated.sh record BUILD_DIR [GOLDEN_DIR]   inputs and outputs from BUILD_DIR's tools
#   check_generated.sh check RECOMPILE [GOLDEN_DIR]    regenerate with RECOMPILE and compare
#
# `record` needs BUILD_DIR to hold bin/m6809-recompile, bin/m6809-vectors-gen, bin/m6809-asm,
# bin/m6809-randprog and the demo ROM set (target corvane_demo_roms). It copies the inputs
# (images, descriptions) into GOLDEN_DIR/inputs, so `check` needs nothing but the generator and
# m6809-vectors-gen. GOLDEN_DIR defaults to build/generated-golden of the checkout.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
action="${1:-}"
tool="${2:-}"
golden="${3:-$root/build/generated-golden}"
inputs="$golden/inputs"
vectors="${VECTORS:-$root/../shared/testdata/m6809/vectors.jsonl.gz}"

usage() {
  sed -n '2,15p' "$0" >&2
  exit 2
}

# One run of the generator: its arguments are in inputs/NAME/args (paths relative to that folder),
# the tool beside RECOMPILE that runs instead of it in inputs/NAME/tool if there is one; the files
# go to OUT/NAME/, its output and status to OUT/NAME/.log, the --dump listing (runs with images
# only) to OUT/NAME/.dump.
generate() {
  local recompile="$1" out="$2" name="$3"
  local dir="$inputs/$name" args
  mapfile -t args <"$dir/args"
  [[ -f "$dir/tool" ]] && recompile="$(dirname "$recompile")/$(<"$dir/tool")"
  mkdir -p "$out/$name"
  local rc=0
  (cd "$dir" && "$recompile" "${args[@]}" --out "$out/$name") >"$out/$name/.log" 2>&1 || rc=$?
  echo "exit $rc" >>"$out/$name/.log"
  if [[ -f "$dir/dump" ]]; then
    rc=0
    (cd "$dir" && "$recompile" "${args[@]}" --dump) >"$out/$name/.dump" 2>&1 || rc=$?
    echo "exit $rc" >>"$out/$name/.dump"
  fi
}

generate_all() {
  local recompile="$1" out="$2"
  rm -rf "$out"
  mkdir -p "$out"
  for dir in "$inputs"/*/; do
    generate "$recompile" "$out" "$(basename "$dir")"
  done
}

# A program in the form the differential tests give it (tests/tools/recompiler/CMakeLists.txt).
add_diff_program() {
  local asm_tool="$1" stem="$2" asm="$3" extra="$4" bank1_asm="$5"
  local id="${stem//[^A-Za-z0-9_]/_}"
  for mode in opt exact; do
    local name="diff_${mode}_${id}" dir="$inputs/diff_${mode}_${id}"
    mkdir -p "$dir"
    "$asm_tool" -o "$dir/image.bin" "$asm" >/dev/null
    printf 'program %s\nmap main\n%s\n' "$name" "$extra" >"$dir/desc"
    [[ $mode == exact ]] && printf 'exact-flags\n' >>"$dir/desc"
    printf '%s\n' --image image.bin --description desc >"$dir/args"
    if [[ -n $bank1_asm ]]; then
      "$asm_tool" -o "$dir/bank1.bin" "$bank1_asm" >/dev/null
      printf '%s\n' --bank1-window bank1.bin >>"$dir/args"
    fi
    touch "$dir/dump"
  done
}

record_inputs() {
  local build="$1"
  local asm_tool="$build/bin/m6809-asm" randprog="$build/bin/m6809-randprog" roms="$build/bin/roms"
  rm -rf "$inputs"
  mkdir -p "$inputs/demo_main" "$inputs/demo_sound" "$inputs/vectors" "$inputs/sound_forms"
  cp "$roms/corvane_main_rev2.bin" "$roms/corvane_bank1.bin" "$root/programs/corvane-demo-main.txt" \
    "$inputs/demo_main/"
  printf '%s\n' --image corvane_main_rev2.bin --bank1 corvane_bank1.bin --description corvane-demo-main.txt \
    --parts 4 >"$inputs/demo_main/args"
  cp "$roms/corvane_sound.bin" "$root/programs/corvane-demo-sound.txt" "$inputs/demo_sound/"
  printf '%s\n' --image corvane_sound.bin --description corvane-demo-sound.txt >"$inputs/demo_sound/args"
  touch "$inputs/demo_main/dump" "$inputs/demo_sound/dump"
  cp "$vectors" "$inputs/vectors/vectors.jsonl.gz"
  printf '%s\n' --vectors vectors.jsonl.gz --parts 6 >"$inputs/vectors/args"
  echo m6809-vectors-gen >"$inputs/vectors/tool"
  "$asm_tool" -o "$inputs/sound_forms/image.bin" "$root/tests/tools/recompiler/sound_forms.asm" >/dev/null
  cp "$root/tests/tools/recompiler/sound_forms.desc" "$inputs/sound_forms/desc"
  printf '%s\n' --image image.bin --description desc >"$inputs/sound_forms/args"
  touch "$inputs/sound_forms/dump"
  for asm in "$root"/tests/tools/m6809/programs/*.asm "$root"/tests/tools/recompiler/programs/*.asm; do
    [[ $asm == *.bank1.asm ]] && continue
    local stem dir extra="" bank1=""
    stem="$(basename "$asm" .asm)"
    dir="$(dirname "$asm")"
    # The file's text as it is, trailing newlines included (as CMake's file(READ) gives it).
    [[ -f "$dir/$stem.desc" ]] && extra="$(cat "$dir/$stem.desc"; echo .)" && extra="${extra%.}"
    [[ -f "$dir/$stem.bank1.asm" ]] && bank1="$dir/$stem.bank1.asm"
    add_diff_program "$asm_tool" "$stem" "$asm" "$extra" "$bank1"
  done
  local tmp
  tmp="$(mktemp -d)"
  for seed in $(seq 1 24); do
    "$randprog" --seed "$seed" -o "$tmp/random_$seed.asm"
    add_diff_program "$asm_tool" "random_$seed" "$tmp/random_$seed.asm" \
      "$(printf 'table $F000 4\ntable $F100 8\ntable $F200 4\ndefault-dp $48')" ""
  done
  rm -rf "$tmp"
}

case "$action" in
  record)
    [[ -n $tool ]] || usage
    tool="$(cd "$tool" && pwd)"
    record_inputs "$tool"
    generate_all "$tool/bin/m6809-recompile" "$golden/out"
    echo "recorded $(find "$golden/out" -type f | wc -l) files from $(ls "$inputs" | wc -l) runs in $golden/out"
    ;;
  check)
    [[ -n $tool && -d $inputs ]] || usage
    tool="$(cd "$(dirname "$tool")" && pwd)/$(basename "$tool")"
    fresh="$(mktemp -d)"
    trap 'rm -rf "$fresh"' EXIT
    generate_all "$tool" "$fresh/out"
    if diff -r "$golden/out" "$fresh/out" >"$fresh/diff"; then
      echo "identical: $(find "$golden/out" -type f | wc -l) files from $(ls "$inputs" | wc -l) runs"
    else
      head -c 4000 "$fresh/diff"
      echo "DIFFERENT: see above" >&2
      exit 1
    fi
    ;;
  *) usage ;;
esac
