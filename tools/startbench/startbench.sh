#!/bin/bash
# Times Shellward's start-up: tools/startbench/startbench.sh [starts]
# In one run on one Wine prefix, with Linkward and the simulated keyboard as
# the run command sets them up, starts a plain one-window program and
# Shellward in turn (at least five times each) and prints the median time from
# launch until each window is shown and painted. The one-window program is
# also timed with as many plain child windows as Shellward shows (the price of
# the window count alone) and with as many owner-drawn push buttons. That
# button program and Shellward are also timed until ready: shown, and from
# then on until 4 s after launch answering every sent message within 20 ms;
# with Shellward's longest wait for an answer, and the ratio of the two ready
# times on the last line (target: at most 2.0).
# STARTBENCH_TRACE=1 also gathers Shellward's own start-up steps
# (ORVEK_STARTUP_TRACE) and prints their medians.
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
if [ -n "${STARTBENCH_TRACE:-}" ]; then export ORVEK_STARTUP_TRACE="$(winpath "$run/startup-trace.txt")"; fi
wine "$build/tools/startbench/startwatch.exe" bench "$starts" \
  "$(winpath "$build/stage/Shellward/Shellward.exe")" \
  "$(winpath "$build/tools/startbench/onewindow.exe")" 2>/dev/null
