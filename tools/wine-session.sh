# Sourced by the test and run commands: a private Wine prefix inside the build
# folder, one persistent wineserver and a virtual X display for the run.
# wine_session_start <build dir> [use-own-display]; wine_session_stop stops
# exactly the processes it started.

wine_session_start() {
  local build=$1 own_display=${2:-}
  export WINEPREFIX="$build/wineprefix"
  export WINEDEBUG=-all
  export WINEARCH=win64
  export WINEDLLOVERRIDES="mscoree,mshtml="
  WINE_SESSION_XVFB_PID=""
  if [ -z "$own_display" ] || [ -z "${DISPLAY:-}" ]; then
    local n
    for n in $(seq 91 250); do
      if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then break; fi
    done
    Xvfb ":$n" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
    WINE_SESSION_XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
  fi
  mkdir -p "$WINEPREFIX"
  wineserver -p -f >/dev/null 2>&1 &
  WINE_SESSION_SERVER_PID=$!
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix in $WINEPREFIX"
    wine wineboot -i >/dev/null 2>&1 || true
  fi
  wine_session_fonts
}

# The skins name Windows' CJK fonts; Wine draws them with WenQuanYi Micro Hei.
wine_session_fonts() {
  local marker="$WINEPREFIX/.orvek-fonts"
  [ -f "$marker" ] && return 0
  local reg="$WINEPREFIX/orvek-fonts.reg"
  {
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    local face
    for face in "Meiryo UI" "Malgun Gothic" "Microsoft YaHei" "Microsoft JhengHei"; do
      printf '"%s"="WenQuanYi Micro Hei"\r\n' "$face"
    done
  } >"$reg"
  wine regedit /S "$reg" >/dev/null 2>&1 && touch "$marker"
}

wine_session_stop() {
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k >/dev/null 2>&1 || true; fi
  if [ -n "${WINE_SESSION_SERVER_PID:-}" ]; then
    kill "$WINE_SESSION_SERVER_PID" 2>/dev/null || true
    wait "$WINE_SESSION_SERVER_PID" 2>/dev/null || true
  fi
  if [ -n "${WINE_SESSION_XVFB_PID:-}" ]; then
    kill "$WINE_SESSION_XVFB_PID" 2>/dev/null || true
    wait "$WINE_SESSION_XVFB_PID" 2>/dev/null || true
  fi
  WINE_SESSION_SERVER_PID=""; WINE_SESSION_XVFB_PID=""
}
