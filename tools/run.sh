#!/bin/bash
# Builds the programs and runs them under Wine: on your display when there is
# one, otherwise on a virtual display, saving a screenshot to build/x86_64/screenshot.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
build=${BUILD_DIR:-$root/build/x86_64}
BUILD_DIR=$build "$root/tools/build.sh" x86_64
source "$root/tools/wine-session.sh"
wine_session_start "$build" own-display
trap wine_session_stop EXIT
stage="$build/stage"
ran=0
if [ -x "$stage/Linkward/Linkward.exe" ]; then
  (cd "$stage/Linkward" && wine Linkward.exe >/dev/null 2>&1 &)
  ran=1
fi
if [ -x "$stage/Shellward/Shellward.exe" ]; then
  (cd "$stage/Shellward" && wine Shellward.exe >/dev/null 2>&1 &)
  ran=1
fi
if [ $ran -eq 0 ]; then
  echo "No program has been built yet; the test harness is ready (tools/test.sh)."
  exit 0
fi
if [ -n "$WINE_SESSION_XVFB_PID" ]; then
  sleep 5
  import -display "$DISPLAY" -window root "$build/screenshot.png"
  echo "Screenshot saved to $build/screenshot.png"
else
  echo "Close the programs' windows, then press Enter."
  read -r _
fi
