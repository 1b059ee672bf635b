#!/bin/bash
# Installs what the build and the tests need, when it is missing. Safe to run twice.
set -euo pipefail
need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for pkg in cmake ninja-build g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix \
           wine64 wine xvfb xauth x11-utils imagemagick googletest \
           fonts-dejavu-core fonts-wqy-microhei fontconfig python3 python3-pil clang-format; do
  have "$pkg" || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

# What `apt install wine` brings besides Wine (it recommends fonts-wine, Wine's
# own Tahoma, and fonts-liberation): the Wine sessions draw with them, as on a
# user's machine, and one session of the tests without them
# (tools/wine-session.sh). Where the machine has not installed them they are
# unpacked into build/wine-fonts: installing them would change the fonts of
# every other Wine prefix on the machine.
fonts="$(cd "$(dirname "$0")/.." && pwd)/build/wine-fonts"
for pkg in fonts-wine fonts-liberation; do
  if have "$pkg" || [ -f "$fonts/$pkg.unpacked" ]; then continue; fi
  rm -rf "$fonts/debs"; mkdir -p "$fonts/debs"
  if (cd "$fonts/debs" && apt-get download -qq -o APT::Sandbox::User=root "$pkg" >/dev/null) &&
     dpkg-deb -x "$fonts/debs/${pkg}_"*.deb "$fonts"; then
    touch "$fonts/$pkg.unpacked"
  else
    echo "Could not fetch $pkg: the Wine sessions draw without it."
  fi
  rm -rf "$fonts/debs"
done
