#!/bin/bash
# Builds the 64-bit programs and runs every test under Wine on a virtual display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
build=${BUILD_DIR:-$root/build/x86_64}
BUILD_DIR=$build "$root/tools/build.sh" x86_64
source "$root/tools/wine-session.sh"
wine_session_start "$build"
trap wine_session_stop EXIT
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
