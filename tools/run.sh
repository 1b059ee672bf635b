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
wine_session_start "$build" own-display
trap wine_session_stop EXIT

stage="$build/stage"
run="$build/run"
rm -rf "$run"; mkdir -p "$run"
winpath() { printf 'Z:%s' "$1" | tr '/' '\\'; }

# What an installer would leave: the device's registry entry pointing at the
# staged device folder, the product's HKCU key, and the device's plug state.
product='Software\Orvek RT-P52 Keyboard'
wine reg add "HKLM\\$product\\RT-P52" /v Path /t REG_SZ /d "$(winpath "$stage/Devices/RT-P52")" /f >/dev/null 2>&1
wine reg add "HKLM\\$product\\RT-P52" /v Name /t REG_SZ /d "RT-P52" /f >/dev/null 2>&1
wine reg add "HKLM\\$product\\RT-P52" /v Dll /t REG_SZ /d "Setting.dll" /f >/dev/null 2>&1
wine reg add "HKCU\\$product" /f >/dev/null 2>&1
wine reg add "HKCU\\$product\\RT-P52" /v DevicePlug /t REG_DWORD /d 1 /f >/dev/null 2>&1
appdata="$WINEPREFIX/drive_c/users/${USER:-root}/AppData/Roaming"
mkdir -p "$appdata/Ardeen/RT-P52"
printf '[Setting]\r\nPlug=1\r\nFWVersion=1.5\r\n' >"$appdata/Ardeen/RT-P52/config.ini"

# Linkward with the simulated keyboard plugged in; its log shows every report.
: >"$run/wirebay.ctl"
(cd "$stage/Linkward" && WIREBAY_LOG="$(winpath "$run/wirebay.log")" \
   WIREBAY_CTL="$(winpath "$run/wirebay.ctl")" wine Linkward.exe >/dev/null 2>&1 &)
for _ in $(seq 1 200); do grep -q ' OPEN' "$run/wirebay.log" 2>/dev/null && break; sleep 0.05; done
echo "Linkward is running; the keyboard's reports are logged to $run/wirebay.log"

(cd "$stage/Shellward" && wine Shellward.exe >/dev/null 2>&1 &)
shown=0
for _ in $(seq 1 300); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Orvek RT-P52 Keyboard"'; then shown=1; break; fi
  sleep 0.1
done
if [ $shown -eq 0 ]; then
  echo "Shellward did not show its window."
  exit 1
fi

if [ -n "$WINE_SESSION_XVFB_PID" ]; then
  sleep 3   # let the page finish painting
  import -display "$DISPLAY" -window root "$build/screenshot.png"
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
