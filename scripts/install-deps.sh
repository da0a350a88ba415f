#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need (the Windows cross build
# and Wine included); does nothing for packages that are already installed.
set -euo pipefail

packages=(cmake g++ ninja-build pkg-config libsdl2-dev libglew-dev libboost-context-dev
          libzip-dev zlib1g-dev libpng-dev libcurl4-openssl-dev libssl-dev libgtest-dev
          libgmock-dev libbenchmark-dev xvfb xauth libgl1-mesa-dri sox
          g++-mingw-w64-x86-64-posix wine64 libz-mingw-w64-dev googletest)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1; then
  sudo_cmd=(sudo)
else
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
