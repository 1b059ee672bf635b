#!/bin/bash
# Times each step of reading and changing a config.ini and a profile file with
# two huge lines, at growing lengths: tools/longlinebench/longlinebench.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/tools/setup.sh"
build=${BUILD_DIR:-$root/build/x86_64}
BUILD_DIR=$build "$root/tools/build.sh" x86_64 >/dev/null
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all
scratch="$build/longlinebench"
rm -rf "$scratch"
mkdir -p "$scratch"
wine "$build/tools/longlinebench/longlinebench.exe" "Z:${scratch//\//\\}\\" | tr -d '\r'
rm -rf "$scratch"
