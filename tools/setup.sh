#!/bin/bash
# Installs what the build and the tests need, when it is missing. Safe to run twice.
set -euo pipefail
need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for pkg in cmake ninja-build g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix \
           wine64 wine xvfb xauth x11-utils imagemagick googletest \
           fonts-dejavu-core fonts-wqy-microhei python3 python3-pil clang-format; do
  have "$pkg" || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
