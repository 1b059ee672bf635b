# Sourced by the test and run commands: Wine sessions, each a private Wine
# prefix inside the build folder with one persistent wineserver and a virtual
# X display.
#   wine_session_start <build dir> [own-display]  the main session ($build/wineprefix)
#   wine_session_pool_start <build dir> <count>   the tests' pool, copies of the main prefix
#   wine_session_stop                             stops exactly what these started
# wine_session_start sets the shell's traps: every exit, a failure or Ctrl-C
# too, stops what they started.

WINE_SESSION_PIDS=()      # the Xvfb and wineserver processes started
WINE_SESSION_PREFIXES=()  # the prefixes whose processes are ended at the stop
WINE_SESSION_XVFB_PID=""  # the main session's display, when it has one of its own

wine_session_environment() {
  export WINEDEBUG=-all
  export WINEARCH=win64
  export WINEDLLOVERRIDES="mscoree,mshtml="
}

wine_session_start() {
  local build=$1 own_display=${2:-}
  trap wine_session_stop EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
  wine_session_environment
  wine_session_check_wine || return 1
  export WINEPREFIX="$build/wineprefix"
  WINE_SESSION_XVFB_PID=""
  if [ -z "$own_display" ] || [ -z "${DISPLAY:-}" ]; then
    wine_session_display || return 1
    WINE_SESSION_XVFB_PID=$WINE_SESSION_DISPLAY_PID
    export DISPLAY=$WINE_SESSION_DISPLAY
  fi
  WINE_SESSION_PREFIXES+=("$WINEPREFIX")
  mkdir -p "$WINEPREFIX"
  wine_session_machine_fonts "$build"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix in $WINEPREFIX"
    wine wineboot -i >/dev/null 2>&1 || true
  fi
  wine_session_own_fonts
  wine_session_registry "$([ -n "$WINE_SESSION_XVFB_PID" ] && echo virtual)"
  # Ending the set-up's server writes the registry out, so that the pool's
  # copies of the prefix hold it.
  wineserver -k >/dev/null 2>&1 || true
  wine_session_server
}

# One line naming what to install or check when Wine cannot start at all: a
# session would otherwise fail later with no word (a 32-bit loader on a
# kernel without 32-bit support ends every wine command with exit 126).
wine_session_check_wine() {
  local wine output rc candidate
  if ! wine=$(command -v wine); then
    echo "Wine is not installed: run tools/setup.sh, which installs wine and wine64." >&2
    return 1
  fi
  output=$(timeout 60 wine --version 2>&1) && return 0
  rc=$?
  # Debian's wine script runs the 32-bit loader whenever it is installed.
  local candidates=("$wine")
  [ "$(readlink -f "$wine")" = /usr/bin/wine ] && candidates+=(/usr/lib/wine/wine)
  for candidate in "${candidates[@]}"; do
    [ -x "$candidate" ] || continue
    if [ "$(head -c 5 "$candidate" | od -An -tx1 | tr -d ' \n')" = 7f454c4601 ]; then
      echo "Wine cannot start: $candidate is a 32-bit program and this kernel runs none; remove wine32 (apt-get remove wine32:i386) so that wine runs wine64, or use a kernel with 32-bit support." >&2
      return 1
    fi
  done
  echo "Wine cannot start: 'wine --version' ended with exit $rc ($(printf '%s' "$output" | head -n 1)); check the Wine installation (apt-get install --reinstall wine wine64)." >&2
  return 1
}

# Starts a virtual display: WINE_SESSION_DISPLAY and WINE_SESSION_DISPLAY_PID.
# Two sessions starting together may pick the same free number; the one whose
# Xvfb loses the lock moves on, so no two runs share a display.
wine_session_display() {
  local n pid
  for n in $(seq 91 250); do
    if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then continue; fi
    Xvfb ":$n" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
    pid=$!
    WINE_SESSION_PIDS+=("$pid")
    for _ in $(seq 1 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    [ -e "/tmp/.X11-unix/X$n" ] && sleep 0.2
    if kill -0 "$pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
      WINE_SESSION_DISPLAY=":$n" WINE_SESSION_DISPLAY_PID=$pid
      return 0
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  echo "No free X display for Xvfb (:91 to :250 are all taken)." >&2
  return 1
}

# The persistent wineserver of $WINEPREFIX, in a session of its own: a
# terminal's Ctrl-C goes to the command's whole process group, and a server
# ended by it leaves a Wine program that was starting blocked for good on its
# own pipe (the program then never ends, nor the command that waits for it).
# The Wine programs end on the Ctrl-C themselves; the stop ends the server.
wine_session_server() {
  setsid wineserver -p -f >/dev/null 2>&1 &
  WINE_SESSION_PIDS+=($!)
}

# The fonts that `apt install wine` brings besides Wine: Wine's own (Debian's
# fonts-wine) and Liberation, installed or else unpacked by tools/setup.sh into
# build/wine-fonts. Sets WINE_SESSION_OWN_FONTS (the folder of Wine's own),
# and FONTCONFIG_FILE when Liberation comes from the unpacked folder.
wine_session_machine_fonts() {
  local build=$1 unpacked
  unpacked="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/wine-fonts"
  WINE_SESSION_OWN_FONTS=/usr/share/wine/fonts
  [ -e "$WINE_SESSION_OWN_FONTS/tahoma.ttf" ] || WINE_SESSION_OWN_FONTS="$unpacked/usr/share/wine/fonts"
  if [ -z "$(wine_session_font_file "Liberation Sans" Regular)" ] && [ -d "$unpacked/usr/share/fonts" ]; then
    wine_session_fontconfig "$build/fonts.conf" "<dir>$unpacked/usr/share/fonts</dir>"
    export FONTCONFIG_FILE="$build/fonts.conf"
  fi
}

# A fontconfig file: the machine's own, then the lines given.
wine_session_fontconfig() {
  local file=$1
  shift
  {
    printf '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n'
    printf '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>\n'
    [ $# -gt 0 ] && printf '  %s\n' "$@"
    printf '</fontconfig>\n'
  } >"$file"
}

# A fresh prefix lays out the fonts Wine comes with in its Fonts folder; a
# prefix made before they were there gets them here.
wine_session_own_fonts() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts" font
  [ -d "$WINE_SESSION_OWN_FONTS" ] || return 0
  mkdir -p "$fonts"
  for font in "$WINE_SESSION_OWN_FONTS"/*.ttf; do
    [ -e "$font" ] && [ ! -e "$fonts/${font##*/}" ] && cp "$font" "$fonts/"
  done
  return 0
}

# The file of a face (style Regular or Bold, upright, normal width) as the
# session's fontconfig finds it; empty when it has none.
wine_session_font_file() {
  local weight=80
  [ "$2" = Bold ] && weight=200
  fc-list ":family=$1:weight=$weight:slant=0:width=100" file 2>/dev/null | head -n 1 | sed 's/: *$//'
}

# Whether the session's Wine has a face: Wine's own in the prefix's Fonts
# folder, or the machine's through fontconfig.
wine_session_has_face() {
  local family=${1% Bold} style=Regular
  [ "$family" != "$1" ] && style=Bold
  case "$family" in
    Tahoma) [ -e "$WINEPREFIX/drive_c/windows/Fonts/$([ $style = Bold ] && echo tahomabd || echo tahoma).ttf" ] && return 0 ;;
  esac
  [ -n "$(wine_session_font_file "$family" "$style")" ]
}

# A registry multi-string in REGEDIT4's hex(7) form.
wine_session_multi_string() {
  { printf '%s\0' "$@"; printf '\0'; } | od -An -v -tx1 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//; s/ /,/g'
}

# The prefix's registry set-up, written every time a session starts so that a
# prefix made by an earlier version, or before the machine's fonts changed,
# gets it too; one import, a single Wine process. With "virtual" the display
# has no window manager, and Wine is told not to wait for one (it otherwise
# waits 2 s for every window that hides); a real display keeps Wine's default.
#
# CJK text: the skins name Windows' CJK faces, which Wine draws with
# WenQuanYi Micro Hei. Every other face the programs name (Tahoma, Arial,
# MyriadPro-Regular) and every face Wine may draw them with (its own Tahoma,
# Liberation Sans, DejaVu Sans) is linked to WenQuanYi Micro Hei for the
# glyphs it lacks, as Windows links its Latin faces to its CJK fonts. A link on
# a face Wine lacks names first the face Wine draws it with (Liberation Sans
# where the machine has it, else DejaVu Sans): a link to WenQuanYi alone would
# have Wine draw that face wholly with WenQuanYi, its Latin text too. Edit
# boxes draw through Uniscribe, which takes its own fallback face for Han,
# kana and Hangul text.
wine_session_registry() {
  local window_manager=$1 reg="$WINEPREFIX/orvek-session.reg" cjk="WenQuanYi Micro Hei" face
  local cjk_file latin="DejaVu Sans"
  cjk_file=$(wine_session_font_file "$cjk" Regular)
  wine_session_has_face "Liberation Sans" && latin="Liberation Sans"
  latin="$(basename "$(wine_session_font_file "$latin" Regular)"),$latin"
  {
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n'
    if [ "$window_manager" = virtual ]; then printf '"Managed"="N"\r\n'; else printf '"Managed"=-\r\n'; fi
    if [ -n "$cjk_file" ]; then
      printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
      for face in "Meiryo UI" "Malgun Gothic" "Microsoft YaHei" "Microsoft JhengHei"; do
        printf '"%s"="%s"\r\n' "$face" "$cjk"
      done
      printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]\r\n'
      for face in Tahoma "Tahoma Bold" Arial "Arial Bold" MyriadPro-Regular "Liberation Sans" "Liberation Sans Bold" \
                  "DejaVu Sans" "DejaVu Sans Bold" "Meiryo UI" "Malgun Gothic" "Microsoft YaHei" "Microsoft JhengHei"; do
        local entries=("$(basename "$cjk_file"),$cjk")
        case "$face" in
          "Meiryo UI" | "Malgun Gothic" | "Microsoft YaHei" | "Microsoft JhengHei") ;;
          *) wine_session_has_face "$face" || entries=("$latin" "${entries[@]}") ;;
        esac
        printf '"%s"=hex(7):%s\r\n' "$face" "$(wine_session_multi_string "${entries[@]}")"
      done
      # Uniscribe's scripts by their OpenType tags, read backwards: hani, kana, hang.
      printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Uniscribe\\Fallback]\r\n'
      printf '"696e6168"="%s"\r\n"616e616b"="%s"\r\n"676e6168"="%s"\r\n' "$cjk" "$cjk" "$cjk"
    fi
  } >"$reg"
  wine regedit /S "$reg" >/dev/null 2>&1 || true
  # Markers with which earlier versions skipped the font set-up.
  rm -f "$WINEPREFIX/.orvek-fonts" "$WINEPREFIX/.orvek-cjk-links" "$WINEPREFIX/.orvek-font-links" \
        "$WINEPREFIX/orvek-fonts.reg"
}

# A copy of a prefix for a session of the pool. Nearly all of a prefix is
# Wine's programs and libraries, which nothing writes: those are hard links,
# the rest (registry, settings, users) real copies. Wine users that tests made
# are left out.
wine_session_copy_prefix() {
  local from=$1 to=$2
  rm -rf "$to"
  mkdir -p "$to"
  local extension binaries=() copied=(--exclude='./drive_c/users/t*')
  for extension in dll exe sys drv ocx cpl acm nls; do
    binaries+=(-o -name "*.$extension")
    copied+=(--exclude="*.$extension")
  done
  tar -C "$from" "${copied[@]}" -cf - . | tar -C "$to" -xf -
  (cd "$from" && find ./drive_c/windows -type f \( "${binaries[@]:1}" \) -print0 | xargs -0 -r cp -l --parents -t "$to")
}

# The tests' pool: <count> sessions for any test and one without the fonts
# that Wine and Debian's Wine bring (Wine's own Tahoma, Liberation), each a
# copy of the main prefix with its own server and display, so that tests in
# different sessions share no window, mutex, HKCU or data folder. Writes the
# ctest resource file "$build/wine-sessions/resources.json" (resource
# wine_session, ids s0 to s<count-1>; wine_session_plain_fonts, id
# plain_fonts);
# a test given a session reads its settings from
# "$build/wine-sessions/<id>/session.env" (tools/wine-exec.sh.in).
wine_session_pool_start() {
  local build=$1 count=$2 pool="$1/wine-sessions" main=$WINEPREFIX started=$SECONDS i ids=()
  rm -rf "$pool"
  mkdir -p "$pool"
  for ((i = 0; i < count; i++)); do ids+=("s$i"); done
  ids+=(plain_fonts)
  local id dir
  for id in "${ids[@]}"; do
    dir="$pool/$id"
    wine_session_copy_prefix "$main" "$dir/prefix"
    wine_session_display || return 1
    {
      printf 'export WINEPREFIX=%q\n' "$dir/prefix"
      printf 'export DISPLAY=%q\n' "$WINE_SESSION_DISPLAY"
    } >"$dir/session.env"
    WINE_SESSION_PREFIXES+=("$dir/prefix")
    if [ "$id" = plain_fonts ]; then wine_session_plain_fonts "$dir"; fi
    WINEPREFIX="$dir/prefix" wine_session_server
  done
  {
    printf '{"version": {"major": 1, "minor": 0}, "local": [{\n  "wine_session": ['
    local sep=""
    for ((i = 0; i < count; i++)); do printf '%s{"id": "s%s", "slots": 1}' "$sep" "$i"; sep=", "; done
    printf '],\n  "wine_session_plain_fonts": [{"id": "plain_fonts", "slots": 1}]\n}]}\n'
  } >"$pool/resources.json"
  WINEPREFIX=$main
  echo "Wine sessions: $count and one without Wine's own fonts, ready in $((SECONDS - started)) s"
}

# The session without Wine's own fonts and without Liberation, as a machine
# whose Wine came without its recommended fonts: those are taken out of its
# prefix, its fontconfig leaves Liberation out, and its registry set-up is
# made for what it then has.
wine_session_plain_fonts() {
  local dir=$1 font liberation
  for font in "$WINE_SESSION_OWN_FONTS"/*; do rm -f "$dir/prefix/drive_c/windows/Fonts/${font##*/}"; done
  liberation=$(FONTCONFIG_FILE=/etc/fonts/fonts.conf wine_session_font_file "Liberation Sans" Regular)
  if [ -n "$liberation" ]; then
    wine_session_fontconfig "$dir/fonts.conf" "<selectfont><rejectfont><glob>${liberation%/*}/*</glob></rejectfont></selectfont>"
  else
    wine_session_fontconfig "$dir/fonts.conf"
  fi
  printf 'export FONTCONFIG_FILE=%q\n' "$dir/fonts.conf" >>"$dir/session.env"
  (
    source "$dir/session.env"
    # Wine keeps the fonts it found outside its Fonts folder in the registry
    # and loads them from there: the lists are made anew from what it finds.
    wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts' /f >/dev/null 2>&1 || true
    wine reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Fonts' /f >/dev/null 2>&1 || true
    wine reg delete 'HKCU\Software\Wine\Fonts\External Fonts' /f >/dev/null 2>&1 || true
    wine_session_registry virtual
    wineserver -k >/dev/null 2>&1 || true
  )
}

# The Wine programs still running in the prefixes given: Wine's loader
# processes whose environment names one of them.
wine_session_programs_left() {
  local exe pid prefix
  [ $# -gt 0 ] || return 0
  for exe in $(find /proc -mindepth 2 -maxdepth 2 -name exe -lname '*/wine*' 2>/dev/null); do
    pid=${exe#/proc/}
    pid=${pid%/exe}
    for prefix in "$@"; do
      if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$prefix"; then
        echo "$pid"
        break
      fi
    done
  done
}

wine_session_stop() {
  local prefix pid
  for prefix in "${WINE_SESSION_PREFIXES[@]}"; do
    WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
  done
  # A Wine program that was starting as its server ended waits for it for
  # good: it is ended here.
  for pid in $(wine_session_programs_left "${WINE_SESSION_PREFIXES[@]}"); do kill -9 "$pid" 2>/dev/null || true; done
  for pid in "${WINE_SESSION_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  WINE_SESSION_PIDS=() WINE_SESSION_PREFIXES=() WINE_SESSION_XVFB_PID=""
}
