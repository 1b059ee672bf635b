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
    # Two sessions starting together may pick the same free number; the one
    # whose Xvfb loses the lock moves on, so no two runs share a display.
    local n
    for n in $(seq 91 250); do
      if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then continue; fi
      Xvfb ":$n" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
      WINE_SESSION_XVFB_PID=$!
      for _ in $(seq 1 100); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        kill -0 "$WINE_SESSION_XVFB_PID" 2>/dev/null || break
        sleep 0.05
      done
      [ -e "/tmp/.X11-unix/X$n" ] && sleep 0.2
      if kill -0 "$WINE_SESSION_XVFB_PID" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then break; fi
      wait "$WINE_SESSION_XVFB_PID" 2>/dev/null || true
      WINE_SESSION_XVFB_PID=""
    done
    export DISPLAY=":$n"
  fi
  mkdir -p "$WINEPREFIX"
  wineserver -p -f >/dev/null 2>&1 &
  WINE_SESSION_SERVER_PID=$!
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix in $WINEPREFIX"
    wine wineboot -i >/dev/null 2>&1 || true
  fi
  wine_session_fonts
  wine_session_font_links
  wine_session_window_manager
}

# Our virtual display has no window manager: tell Wine not to wait for one
# (it otherwise waits 2 s for every window that hides). A real display keeps
# Wine's default.
wine_session_window_manager() {
  local key='HKCU\Software\Wine\X11 Driver'
  if [ -n "$WINE_SESSION_XVFB_PID" ]; then
    wine reg add "$key" /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || true
  else
    wine reg delete "$key" /v Managed /f >/dev/null 2>&1 || true
  fi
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

# Wine has none of the Windows faces the programs name (Arial, Tahoma,
# MyriadPro-Regular, or none at all): it draws each of them with DejaVu Sans.
# Linking DejaVu Sans and its bold face to WenQuanYi Micro Hei gives all of
# them the CJK glyphs, as Windows links its Latin faces to its CJK fonts, and
# leaves their Latin text as it was, for the run command and the tests alike.
# A link on a missing face itself would not do: Wine would draw that face
# wholly with WenQuanYi, Latin text too. Edit boxes draw through Uniscribe,
# which takes its own fallback face for Han, kana and Hangul text.
wine_session_font_links() {
  local marker="$WINEPREFIX/.orvek-cjk-links" arial_link="$WINEPREFIX/.orvek-font-links"
  local link='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' face
  # Prefixes the run command set up before linked Arial itself.
  if [ -f "$arial_link" ]; then
    wine reg delete "$link" /v Arial /f >/dev/null 2>&1 || true
    rm -f "$arial_link"
  fi
  [ -f "$marker" ] && return 0
  for face in "DejaVu Sans" "DejaVu Sans Bold"; do
    wine reg add "$link" /v "$face" /t REG_MULTI_SZ /d "wqy-microhei.ttc,WenQuanYi Micro Hei" /f >/dev/null 2>&1 || return 0
  done
  # Uniscribe's scripts by their OpenType tags, read backwards: hani, kana, hang.
  local script
  for script in 696e6168 616e616b 676e6168; do
    wine reg add 'HKCU\Software\Wine\Uniscribe\Fallback' /v "$script" /t REG_SZ /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1 || return 0
  done
  touch "$marker"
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
