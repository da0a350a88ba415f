#!/usr/bin/env bash
# pack_reproducible.sh SOURCE_DIR BIN_DIR linux|windows PACK_TOOL WORK_DIR
# Packs one build's download twice: from its own folder, and from a copy elsewhere whose files
# were made in another order with other time stamps. The archives must be byte-identical, and
# the sources must not read the build's date or time.
set -euo pipefail
src="$1" bin="$2" system="$3" tool="$4" work="$5"
ext=""
[ "$system" = linux ] || ext=.exe
rm -rf "$work"
mkdir -p "$work"
if grep -rnE '__(DATE|TIME|TIMESTAMP)__' "$src/src" "$src/tools" "$src/demo"; then
  echo "the sources above read the build's date or time" >&2
  exit 1
fi
export CORVANE_RELEASE_PACK="$tool"
one="$("$src/scripts/release.sh" --pack "$system" 1.9 "$bin" "$work/one")"

copy="$work/elsewhere/bin"
mkdir -p "$copy/roms"
for f in $(LC_ALL=C ls -r "$bin/roms"); do
  cp "$bin/roms/$f" "$copy/roms/$f"
  touch -d "2001-02-03 04:05:06" "$copy/roms/$f"
done
for exe in "corvane-headless$ext" "VantorrCorvaneArcadeRE$ext"; do
  cp "$bin/$exe" "$copy/$exe"
  touch -d "1999-12-31 23:59:59" "$copy/$exe"
done
two="$("$src/scripts/release.sh" --pack "$system" 1.9 "$copy" "$work/two")"

cmp "$one" "$two"
# What a user unpacks: the program, the headless game, the demo sets, README and licences, with
# one fixed date.
listing="$(unzip -Z "$one")"
for part in "VantorrCorvaneArcadeRE$ext" "corvane-headless$ext" roms/drv.zip roms/corvane_main_rev2.bin README.md licences/; do
  grep -qF "$part" <<<"$listing" || { echo "$one lacks $part" >&2; exit 1; }
done
# The programs may be run where they are unpacked; nothing else may.
for exe in "VantorrCorvaneArcadeRE$ext" "corvane-headless$ext"; do
  grep -qE "^-rwxr-xr-x .*/$exe\$" <<<"$listing" || { echo "$exe is not 0755 in $one" >&2; exit 1; }
done
if grep -E '^-' <<<"$listing" | grep -vE "/(VantorrCorvaneArcadeRE|corvane-headless)$ext\$" | grep -vq '^-rw-r--r-- '; then
  echo "$one has members other than the programs that are not 0644" >&2
  exit 1
fi
if grep -E '^[-d]' <<<"$listing" | grep -vq ' 18-Jan-01 00:00 '; then
  echo "$one has members of another date" >&2
  exit 1
fi
echo "$(basename "$one"): two packings are byte-identical ($(stat -c %s "$one") bytes)"
