#!/bin/bash
# Times one profile save (read, change and all-or-nothing write, under the
# data folder's lock) against a plain write of the same bytes, side by side:
# tools/savebench/savebench.sh [runs]. The ratio is on the last line.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/tools/setup.sh"
build=${BUILD_DIR:-$root/build/x86_64}
runs=${1:-300}
BUILD_DIR=$build "$root/tools/build.sh" x86_64 >/dev/null
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all
scratch="$build/savebench"
rm -rf "$scratch"
mkdir -p "$scratch"
wine "$build/tools/savebench/savebench.exe" "Z:${scratch//\//\\}\\" "$runs" | tr -d '\r'
rm -rf "$scratch"
