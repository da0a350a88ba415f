#!/usr/bin/env bash
# full_reproducible.sh SOURCE_DIR WORK_DIR
# Two whole releases of the checkout's HEAD (clean clone, both systems' builds, packing) at a
# version other than the default: every file of the two must be byte-identical, the checksums
# must hold, and the unpacked Linux program must tell the release's version.
set -euo pipefail
src="$1" work="$2"
git -C "$src" rev-parse HEAD >/dev/null 2>&1 || { echo "not a git checkout: skipped"; exit 77; }
command -v x86_64-w64-mingw32-g++-posix >/dev/null || { echo "no MinGW-w64 cross compiler: skipped"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
version=1.9.7
"$src/scripts/release.sh" --dist "$work/one" "$version" https://127.0.0.1:8443/dl
"$src/scripts/release.sh" --dist "$work/two" "$version" https://127.0.0.1:8443/dl
for f in "$work/one"/*; do
  cmp "$f" "$work/two/$(basename "$f")"
done
[ "$(ls "$work/one" | wc -l)" -eq 4 ] || { ls "$work/one" >&2; exit 1; }
(cd "$work/one" && sha256sum --quiet -c SHA256SUMS)
for zip in "$work/one"/*.zip; do
  grep -qF "\"browser_download_url\": \"https://127.0.0.1:8443/dl/$(basename "$zip")\"" "$work/one/release.json"
  grep -qF "\"digest\": \"sha256:$(sha256sum "$zip" | cut -d' ' -f1)\"" "$work/one/release.json"
done
mkdir "$work/unpacked"
(cd "$work/unpacked" && unzip -q "$work/one/VantorrCorvaneArcadeRE-$version-linux-x86_64.zip")
said="$("$work/unpacked/VantorrCorvaneArcadeRE-$version-linux-x86_64/VantorrCorvaneArcadeRE" --version)"
[ "$said" = "VantorrCorvaneArcadeRE $version" ] || { echo "the unpacked program says '$said'" >&2; exit 1; }
(cd "$work/unpacked" && unzip -q "$work/one/VantorrCorvaneArcadeRE-$version-windows-x64.zip")
grep -qaF "$version" "$work/unpacked/VantorrCorvaneArcadeRE-$version-windows-x64/VantorrCorvaneArcadeRE.exe"
rm -rf "$work"
echo "two releases of $version are byte-identical"
