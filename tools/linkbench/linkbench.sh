#!/bin/bash
# Times Linkward's uploads against the simulated keyboard: tools/linkbench/linkbench.sh
# Prints, per upload, the time from its first to its last report against the
# sum of the protocol's fixed waits in between (target: under 1% overhead).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/tools/setup.sh"
build=${BUILD_DIR:-$root/build/x86_64}
BUILD_DIR=$build "$root/tools/build.sh" x86_64 >/dev/null
source "$root/tools/wine-session.sh"
wine_session_start "$build"
trap wine_session_stop EXIT
export USER=linkbench LOGNAME=linkbench
profile="$WINEPREFIX/drive_c/users/$USER"
rm -rf "$profile"
mkdir -p "$profile/AppData/Roaming" "$profile/AppData/Local/Temp"
scratch="$build/linkbench"
mkdir -p "$scratch"
wine "$build/tools/linkbench/linkbench.exe" "Z:${build//\//\\}\\stage\\Linkward" "Z:${scratch//\//\\}" 2>/dev/null
