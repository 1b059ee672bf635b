#!/bin/bash
# Times Shellward's start-up: tools/startbench/startbench.sh [starts]
# In one run on one Wine prefix, with Linkward and the simulated keyboard as
# the run command sets them up, starts a plain one-window program and
# Shellward in turn (at least five times each) and prints the median time from
# launch until each window is shown and painted, and their ratio on the last
# line (target: at most 2.0). The one-window program is also timed with as
# many plain child windows as Shellward shows: the price of the window count
# alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
starts=${1:-7}
[ "$starts" -ge 5 ] || { echo "at least five starts"; exit 2; }
"$root/tools/setup.sh"
build=${BUILD_DIR:-$root/build/x86_64}
BUILD_DIR=$build "$root/tools/build.sh" x86_64 >/dev/null
source "$root/tools/wine-session.sh"
source "$root/tools/system-session.sh"
wine_session_start "$build"
trap wine_session_stop EXIT
export USER=startbench LOGNAME=startbench
rm -rf "$WINEPREFIX/drive_c/users/$USER"
mkdir -p "$WINEPREFIX/drive_c/users/$USER/AppData/Roaming" "$WINEPREFIX/drive_c/users/$USER/AppData/Local/Temp"
run="$build/startbench"
rm -rf "$run"; mkdir -p "$run"
system_session_start "$build" "$run"
wine "$build/tools/startbench/startwatch.exe" bench "$starts" \
  "$(winpath "$build/stage/Shellward/Shellward.exe")" \
  "$(winpath "$build/tools/startbench/onewindow.exe")" 2>/dev/null
