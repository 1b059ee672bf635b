#!/bin/bash
# Builds the programs and runs the system under Wine: Linkward with the
# simulated keyboard, then Shellward with the settings page. On your display
# when there is one (close Shellward to stop); otherwise on a virtual display,
# saving a screenshot to build/x86_64/screenshot.png and one of each window
# (key assignment, macros, lighting, menus, questions, loading bar) to
# build/x86_64/screenshots/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
build=${BUILD_DIR:-$root/build/x86_64}
BUILD_DIR=$build "$root/tools/build.sh" x86_64
source "$root/tools/wine-session.sh"
source "$root/tools/system-session.sh"
# Stops its display, server and programs on every exit, Ctrl-C too.
wine_session_start "$build" own-display

stage="$build/stage"
run="$build/run"
rm -rf "$run"; mkdir -p "$run"
system_session_start "$build" "$run"
echo "Linkward is running; the keyboard's reports are logged to $run/wirebay.log"

# Returns once the frame is on the screen and painted.
if ! wine "$build/tools/startbench/startwatch.exe" open "$(winpath "$stage/Shellward/Shellward.exe")"; then
  echo "Shellward did not show its window."
  exit 1
fi

if [ -n "$WINE_SESSION_XVFB_PID" ]; then
  import -display "$DISPLAY" -window root "$build/screenshot.png"
  # One flat colour means the frame never reached the screen.
  if [ "$(convert "$build/screenshot.png" -format '%[fx:standard_deviation]' info:)" = 0 ]; then
    echo "The screenshot $build/screenshot.png is one flat colour: Shellward is not on the screen."
    exit 1
  fi
  echo "Screenshot saved to $build/screenshot.png"
  # Then each window in turn, opened and closed again with mouse clicks.
  shots="$build/screenshots"
  rm -rf "$shots"; mkdir -p "$shots"
  tour=0
  wine "$build/tools/windowtour/windowtour.exe" "$(winpath "$stage/Devices/RT-P52")" "$(winpath "$shots")" || tour=$?
  for picture in "$shots"/*.bmp; do
    [ -e "$picture" ] || continue
    convert "$picture" "${picture%.bmp}.png" && rm -f "$picture"
  done
  echo "Screenshots of each window saved to $shots"
  [ $tour -eq 0 ] || { echo "Some windows could not be shown (see above)."; exit 1; }
else
  echo "Shellward is open. Close it to stop."
  while xwininfo -root -tree 2>/dev/null | grep -q '"Orvek RT-P52 Keyboard"'; do sleep 1; done
fi
