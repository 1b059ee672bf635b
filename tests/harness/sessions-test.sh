#!/bin/bash
# Checks of the Wine sessions that the test and run commands make
# (tools/wine-session.sh) and of the launcher that puts a test in one
# (tools/wine-exec.sh.in):
#   sessions-test.sh <case> <source dir> <build dir>
#   wine-that-cannot-start  a wine that cannot start is told in one line, nothing left running
#   stop-on-every-exit      a failure, Ctrl-C (also as a Wine program starts) or a kill after
#                           the start leaves nothing running
#   two-tests-at-once       two tests given two sessions of the pool share no window, event,
#                           HKCU value or data folder; two given one session do (the probe sees)
# Exit 0 when the case holds; 77 (skipped) for two-tests-at-once when ctest gave no sessions.
set -uo pipefail
case=$1 source=$2 build=$3
scratch=$(mktemp -d)
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
trap 'rm -rf "$scratch"' EXIT

# Processes whose environment holds the mark: everything a command started.
marked() { grep -lsz "^ORVEK_HARNESS_MARK=$1\$" /proc/[0-9]*/environ | cut -d/ -f3 | tr '\n' ' '; }

expect_nothing_left() {
  local mark=$1 what=$2 left
  for _ in $(seq 1 50); do
    left=$(marked "$mark")
    [ -z "$left" ] && return 0
    sleep 0.1
  done
  fail "$what: still running: $(for pid in $left; do tr '\0' ' ' <"/proc/$pid/cmdline"; echo -n '; '; done)"
  for pid in $left; do kill -9 "$pid" 2>/dev/null; done
}

# A session of this test's own, beside the build's: a copy of its main prefix.
session_driver() {
  cat <<EOF
set -euo pipefail
source "$source/tools/wine-session.sh"
wine_session_copy_prefix "$build/wineprefix" "$scratch/build/wineprefix"
wine_session_start "$scratch/build"
echo started
$1
EOF
}

case $case in
wine-that-cannot-start)
  mkdir -p "$scratch/loader32" "$scratch/broken"
  # The start of a 32-bit ELF program: no kernel runs it (nor a 64-bit one
  # without 32-bit support a whole one); bash ends with exit 126.
  printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00' >"$scratch/loader32/wine"
  printf '#!/bin/sh\necho "wine: could not load kernel32.dll, status c0000135" >&2\nexit 1\n' >"$scratch/broken/wine"
  chmod +x "$scratch/loader32/wine" "$scratch/broken/wine"
  while IFS='|' read -r folder expected; do
    mark="cannot-start-$folder-$$"
    output=$(ORVEK_HARNESS_MARK=$mark PATH="$scratch/$folder:$PATH" \
      bash -c "set -euo pipefail; source '$source/tools/wine-session.sh'; wine_session_start '$scratch/build'; echo started" 2>&1)
    rc=$?
    [ $rc -ne 0 ] || fail "$folder: the start did not fail"
    [ "$(printf '%s\n' "$output" | wc -l)" -eq 1 ] || fail "$folder: not one line: $output"
    [[ $output == *"$expected"* ]] || fail "$folder: does not name \"$expected\": $output"
    expect_nothing_left "$mark" "$folder"
    echo "$folder: $output"
  done <<EOF
loader32|$scratch/loader32/wine is a 32-bit program and this kernel runs none; remove wine32
broken|check the Wine installation (apt-get install --reinstall wine wine64)
EOF
  ;;
stop-on-every-exit)
  as_from_a_terminal='import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.setsid()
os.execvp(sys.argv[1], sys.argv[1:])'
  # How the command ends once its session is up, what ends it, and when:
  # once the session is up, or as the Wine program it then runs starts (its
  # server must outlive the Ctrl-C, or the program waits for it for good).
  while IFS='|' read -r name after signal when; do
    mark="stop-$name-$$"
    rm -rf "$scratch/build"
    # In a process group of its own, Ctrl-C not ignored as it is for a job
    # started with & (and then could not be trapped): as from a terminal.
    ORVEK_HARNESS_MARK=$mark python3 -c "$as_from_a_terminal" bash -c "$(session_driver "$after")" \
      >"$scratch/$name.log" 2>&1 &
    driver=$!
    for _ in $(seq 1 600); do
      grep -q started "$scratch/$name.log" && break
      kill -0 $driver 2>/dev/null || break
      sleep 0.1
    done
    grep -q started "$scratch/$name.log" || fail "$name: the session did not start: $(cat "$scratch/$name.log")"
    if [ "$when" = as-wine-starts ]; then
      for _ in $(seq 1 2000); do
        for pid in $(marked "$mark"); do
          tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q "wine.* notepad" && break 2
        done
        sleep 0.005
      done
    fi
    # A terminal's Ctrl-C goes to the whole process group.
    [ -n "$signal" ] && kill -s "$signal" -- -$driver
    wait $driver
    rc=$?
    [ $rc -ne 0 ] || fail "$name: ended with exit 0"
    expect_nothing_left "$mark" "$name"
    echo "$name: exit $rc"
  done <<EOF
failure|wine cmd /c exit 3; false||
ctrl-c|wine notepad; sleep 600|INT|
ctrl-c-as-wine-starts|wine notepad; sleep 600|INT|as-wine-starts
terminated|sleep 600|TERM|
EOF
  ;;
two-tests-at-once)
  if [ "${CTEST_RESOURCE_GROUP_COUNT:-0}" -lt 2 ]; then
    echo "Needs two Wine sessions from ctest: run through tools/test.sh."
    exit 77
  fi
  first=${CTEST_RESOURCE_GROUP_0_WINE_SESSION#id:} second=${CTEST_RESOURCE_GROUP_1_WINE_SESSION#id:}
  first=${first%%,*} second=${second%%,*}
  [ "$first" != "$second" ] || fail "ctest gave one session twice"
  winfolder() { printf 'Z:%s' "$1" | tr '/' '\\'; }
  # Two probes through the launcher, in the sessions given; each sees the
  # other's marks exactly when the two share one.
  while IFS='|' read -r name session_a session_b shared; do
    folder="$scratch/$name"
    mkdir -p "$folder"
    run_probe() {
      CTEST_RESOURCE_GROUP_COUNT=1 CTEST_RESOURCE_GROUP_0=wine_session CTEST_RESOURCE_GROUP_0_WINE_SESSION="id:$2,slots:1" \
        "$build/wine-exec.sh" "$build/tests/harness/harness_helper.exe" session "$1" "$(winfolder "$folder")" "$3" \
        >"$folder/$1.log" 2>&1
    }
    run_probe "$name-a" "$session_a" "$name-b" &
    a=$!
    run_probe "$name-b" "$session_b" "$name-a" &
    b=$!
    for _ in $(seq 1 600); do
      [ -e "$folder/$name-a.ready" ] && [ -e "$folder/$name-b.ready" ] && break
      sleep 0.1
    done
    touch "$folder/look"
    for _ in $(seq 1 600); do
      [ -e "$folder/$name-a.looked" ] && [ -e "$folder/$name-b.looked" ] && break
      sleep 0.1
    done
    touch "$folder/end"
    wait $a
    rc_a=$?
    wait $b
    rc_b=$?
    expected=0
    [ "$shared" = shared ] && expected=1
    [ $rc_a -eq $expected ] && [ $rc_b -eq $expected ] ||
      fail "$name (sessions $session_a and $session_b): exits $rc_a and $rc_b, expected $expected: $(cat "$folder"/*.log)"
    echo "$name: sessions $session_a and $session_b, exits $rc_a and $rc_b"
  done <<EOF
apart|$first|$second|apart
together|$first|$first|shared
EOF
  ;;
*)
  echo "unknown case $case"
  exit 2
  ;;
esac
[ $failures -eq 0 ]
