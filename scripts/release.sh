#!/usr/bin/env bash
# Makes a release: both systems' downloads, their checksums and the release document.
#
#   scripts/release.sh [--dist DIR] VERSION [BASE_URL]
#       clones this checkout's HEAD into a temporary folder, builds it there for Linux and for
#       Windows with the version set to VERSION, and writes into dist/ (or DIR):
#         VantorrCorvaneArcadeRE-VERSION-linux-x86_64.zip, VantorrCorvaneArcadeRE-VERSION-windows-x64.zip,
#         SHA256SUMS and release.json (the shape the update check reads; each asset's address is
#         BASE_URL/<name>, BASE_URL by default the project's release download folder for vVERSION).
#   scripts/release.sh --pack linux|windows VERSION BIN_DIR OUT_DIR
#       packs one built tree's executables (BIN_DIR, with the demo ROM sets in BIN_DIR/roms) into
#       OUT_DIR/VantorrCorvaneArcadeRE-VERSION-<system>.zip; the tests use it on their own build.
#   scripts/release.sh --document VERSION BASE_URL DIR
#       writes DIR/SHA256SUMS and DIR/release.json for the archives in DIR.
#
# The archives hold the executables (stripped), the demo ROM sets, README.md and, under
# licences/, the licence texts of the libraries the executables link. The same tree gives the
# same bytes: the build maps source paths away, Windows links carry no time stamp, and the
# archives have one fixed time stamp, fixed permissions and sorted members
# (corvane-release-pack).
set -euo pipefail

script_dir="$(cd "$(dirname "$0")" && pwd)"
top="$(cd "$script_dir/.." && pwd)"
name=VantorrCorvaneArcadeRE
mingw=x86_64-w64-mingw32

die() {
  echo "release: $*" >&2
  exit 1
}

check_version() {
  [[ "$1" =~ ^[0-9]+(\.[0-9]+)*$ ]] && [ ${#1} -le 30 ] || die "'$1' is not a version of digits and dots (e.g. 1.9.1)"
}

# The base address goes into a JSON text: https only, and none of the characters JSON or a
# shell would read otherwise.
check_base_url() {
  [[ "$1" =~ ^https://[A-Za-z0-9._~:/%+@=-]+$ ]] || die "'$1' is not an https:// address of plain characters"
}

system_suffix() {
  case "$1" in
    linux) echo linux-x86_64 ;;
    windows) echo windows-x64 ;;
    *) die "unknown system '$1' (linux or windows)" ;;
  esac
}

# The Debian package that holds a file (following links, trying the merged-/usr twin too).
package_of() {
  local file real
  real="$(realpath "$1")"
  for file in "$1" "$real" "${real#/usr}" "/usr$real"; do
    if out="$(dpkg -S "$file" 2>/dev/null)"; then
      echo "${out%%:*}" | cut -d, -f1
      return 0
    fi
  done
  return 1
}

# The packages whose libraries an executable links: on Linux its shared libraries as the loader
# finds them; on Windows (static) the compiler's runtime, the threads library, the C runtime's
# import and start-up libraries and zlib.
linked_packages() {
  local system="$1" exe="$2" lib path
  if [ "$system" = linux ]; then
    for lib in $(readelf -d "$exe" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
      path="$(ldd "$exe" | awk -v l="$lib" '$1 == l && $3 ~ /^\// { print $3 }')"
      [ -n "$path" ] || die "cannot find $lib, linked by $exe"
      package_of "$path" || die "no package holds $path"
    done
  else
    for lib in libstdc++.a libgcc.a libgcc_eh.a libwinpthread.a libmingw32.a libmsvcrt.a; do
      path="$("$mingw-g++-posix" -print-file-name="$lib")"
      [ -f "$path" ] || die "cannot find $lib of the cross compiler"
      package_of "$path" || die "no package holds $path"
    done
    package_of "/usr/$mingw/lib/libz.a" || die "no package holds the cross build's zlib"
  fi
}

# pack SYSTEM VERSION BIN_DIR OUT_DIR
pack() {
  local system="$1" version="$2" bin="$3" out="$4"
  check_version "$version"
  local suffix exe_ext="" strip_tool=strip
  suffix="$(system_suffix "$system")"
  if [ "$system" = windows ]; then
    exe_ext=.exe
    strip_tool="$mingw-strip"
  fi
  local pack_tool="${CORVANE_RELEASE_PACK:-$top/build/bin/corvane-release-pack}"
  [ -x "$pack_tool" ] || die "no $pack_tool: build the native tree first"
  [ -f "$bin/$name$exe_ext" ] || die "no $bin/$name$exe_ext"
  [ -d "$bin/roms" ] || die "no demo ROM sets in $bin/roms"

  local stage_root stem stage
  stage_root="$(mktemp -d)"
  stem="$name-$version-$suffix"
  stage="$stage_root/$stem"
  mkdir -p "$stage/roms" "$stage/licences"
  local exe
  for exe in "$name$exe_ext" "corvane-headless$exe_ext"; do
    [ -f "$bin/$exe" ] || continue
    cp "$bin/$exe" "$stage/$exe"
    # Time stamp 0, as the linker leaves it: strip would write the present time into a PE header.
    SOURCE_DATE_EPOCH=0 "$strip_tool" --strip-all "$stage/$exe"
    chmod 0755 "$stage/$exe"
    # What is published must not depend on where it was built.
    if grep -q -a -F -e "$top" -e "$bin" "$stage/$exe"; then
      rm -rf "$stage_root"
      die "$exe holds a build path ($top or $bin)"
    fi
  done
  cp "$bin"/roms/* "$stage/roms/"
  cp "$top/README.md" "$stage/README.md"
  local pkg
  local linked
  linked="$(for exe in "$name$exe_ext" "corvane-headless$exe_ext"; do
    [ ! -f "$stage/$exe" ] || linked_packages "$system" "$bin/$exe"
  done | LC_ALL=C sort -u)" || die "cannot tell what the executables link"
  for pkg in $linked; do
    [ -f "/usr/share/doc/$pkg/copyright" ] || die "no licence text for $pkg (/usr/share/doc/$pkg/copyright)"
    cp "/usr/share/doc/$pkg/copyright" "$stage/licences/$pkg.txt"
  done
  # Fixed permissions: folders and the executables 0755, everything else 0644.
  find "$stage" -type d -exec chmod 0755 {} +
  find "$stage" -type f -exec chmod 0644 {} +
  for exe in "$name$exe_ext" "corvane-headless$exe_ext"; do
    [ ! -f "$stage/$exe" ] || chmod 0755 "$stage/$exe"
  done
  mkdir -p "$out"
  "$pack_tool" "$out/$stem.zip" "$stage" >/dev/null
  rm -rf "$stage_root"
  echo "$out/$stem.zip"
}

# document VERSION BASE_URL DIR
document() {
  local version="$1" base="${2%/}" dir="$3"
  check_version "$version"
  check_base_url "$base"
  local zips=()
  local f
  while IFS= read -r f; do zips+=("$f"); done < <(cd "$dir" && LC_ALL=C ls -1 "$name-$version"-*.zip 2>/dev/null)
  [ ${#zips[@]} -gt 0 ] || die "no $name-$version-*.zip in $dir"
  (cd "$dir" && sha256sum "${zips[@]}") >"$dir/SHA256SUMS"
  {
    printf '{\n  "tag_name": "v%s",\n  "name": "%s %s",\n  "assets": [\n' "$version" "$name" "$version"
    local i=0 hash size
    for f in "${zips[@]}"; do
      hash="$(sha256sum "$dir/$f" | cut -d' ' -f1)"
      size="$(stat -c %s "$dir/$f")"
      [ $i -eq 0 ] || printf ',\n'
      printf '    {\n      "name": "%s",\n      "size": %s,\n      "browser_download_url": "%s/%s",\n      "digest": "sha256:%s"\n    }' \
        "$f" "$size" "$base" "$f" "$hash"
      i=$((i + 1))
    done
    printf '\n  ]\n}\n'
  } >"$dir/release.json"
}

# full_release DIST VERSION [BASE_URL]
full_release() {
  local dist="$1"
  shift
  local version="$1"
  check_version "$version"
  local base="${2:-https://github.com/vantorr/corvane-arcade-re/releases/download/v$version}"
  check_base_url "$base"
  local head
  head="$(git -C "$top" rev-parse HEAD)"
  [ -z "$(git -C "$top" status --porcelain --untracked-files=no)" ] ||
    echo "release: the checkout has uncommitted changes; the release is made from HEAD ($head) without them" >&2
  work="$(mktemp -d)"  # global: the exit trap removes it
  trap 'rm -rf "$work"' EXIT
  local src="$work/$name"
  echo "release: cloning $head into $src"
  git clone --quiet --no-hardlinks "$top" "$src"
  git -C "$src" checkout --quiet --detach "$head"
  # Anything that still reads the clock reads the commit's time instead.
  SOURCE_DATE_EPOCH="$(git -C "$src" log -1 --format=%ct)"
  export SOURCE_DATE_EPOCH
  local jobs settings=(-DCORVANE_VERSION="$version" -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_BENCH=OFF)
  jobs="$(nproc)"
  echo "release: building for Linux (log: $work/linux.log)"
  (cd "$src" && cmake --preset release "${settings[@]}" && cmake --build --preset release -j "$jobs") >"$work/linux.log" 2>&1 ||
    { tail -30 "$work/linux.log" >&2; die "the Linux build failed"; }
  echo "release: building for Windows (log: $work/windows.log)"
  (cd "$src" && cmake --preset windows "${settings[@]}" && cmake --build --preset windows -j "$jobs") >"$work/windows.log" 2>&1 ||
    { tail -30 "$work/windows.log" >&2; die "the Windows build failed"; }
  rm -f "$dist/$name-$version"-*.zip "$dist/SHA256SUMS" "$dist/release.json"
  mkdir -p "$dist"
  export CORVANE_RELEASE_PACK="$src/build/bin/corvane-release-pack"
  top="$src" pack linux "$version" "$src/build/bin" "$dist"
  top="$src" pack windows "$version" "$src/build-windows/bin" "$dist"
  document "$version" "$base" "$dist"
  echo "release: $dist/SHA256SUMS and $dist/release.json"
}

case "${1:-}" in
  --pack)
    [ $# -eq 5 ] || die "usage: scripts/release.sh --pack linux|windows VERSION BIN_DIR OUT_DIR"
    pack "$2" "$3" "$4" "$5"
    ;;
  --document)
    [ $# -eq 4 ] || die "usage: scripts/release.sh --document VERSION BASE_URL DIR"
    document "$2" "$3" "$4"
    ;;
  "" | -h | --help)
    sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'
    [ -n "${1:-}" ] || exit 2
    ;;
  --dist)
    [ $# -ge 3 ] && [ $# -le 4 ] || die "usage: scripts/release.sh [--dist DIR] VERSION [BASE_URL]"
    mkdir -p "$2"
    dist="$(cd "$2" && pwd)"
    shift 2
    full_release "$dist" "$@"
    ;;
  -*) die "unknown option '$1'" ;;
  *)
    [ $# -le 2 ] || die "usage: scripts/release.sh [--dist DIR] VERSION [BASE_URL]"
    full_release "$top/dist" "$@"
    ;;
esac
