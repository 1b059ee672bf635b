# Sourced by the run command and the start-up benchmark, after
# wine_session_start: what an installer would leave for the staged device,
# then Linkward with the simulated keyboard plugged in.
#   system_session_start <build dir> <run folder>

winpath() { printf 'Z:%s' "$1" | tr '/' '\\'; }

system_session_start() {
  local build=$1 run=$2
  local stage="$build/stage"
  # The device's registry entry pointing at the staged device folder, the
  # product's HKCU key, and the device's plug state.
  local product='Software\Orvek RT-P52 Keyboard'
  wine reg add "HKLM\\$product\\RT-P52" /v Path /t REG_SZ /d "$(winpath "$stage/Devices/RT-P52")" /f >/dev/null 2>&1
  wine reg add "HKLM\\$product\\RT-P52" /v Name /t REG_SZ /d "RT-P52" /f >/dev/null 2>&1
  wine reg add "HKLM\\$product\\RT-P52" /v Dll /t REG_SZ /d "Setting.dll" /f >/dev/null 2>&1
  wine reg add "HKCU\\$product" /f >/dev/null 2>&1
  wine reg add "HKCU\\$product\\RT-P52" /v DevicePlug /t REG_DWORD /d 1 /f >/dev/null 2>&1
  local appdata="$WINEPREFIX/drive_c/users/${USER:-root}/AppData/Roaming"
  mkdir -p "$appdata/Ardeen/RT-P52"
  printf '[Setting]\r\nPlug=1\r\nFWVersion=1.5\r\n' >"$appdata/Ardeen/RT-P52/config.ini"

  # Linkward; its log shows every report.
  : >"$run/wirebay.ctl"
  (cd "$stage/Linkward" && WIREBAY_LOG="$(winpath "$run/wirebay.log")" \
     WIREBAY_CTL="$(winpath "$run/wirebay.ctl")" wine Linkward.exe >/dev/null 2>&1 &)
  for _ in $(seq 1 200); do grep -q ' OPEN' "$run/wirebay.log" 2>/dev/null && break; sleep 0.05; done
}
