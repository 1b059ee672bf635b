#!/bin/bash
# Builds the 64-bit programs and runs every test under Wine on virtual
# displays: the whole-system tests side by side, each in a Wine session of its
# own (ORVEK_WINE_SESSION_COUNT sessions, one for each core by default), the
# others in the build's main prefix. Arguments go to ctest (-R regex, -j1...).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
started=$SECONDS
"$root/tools/setup.sh"
build=${BUILD_DIR:-$root/build/x86_64}
BUILD_DIR=$build "$root/tools/build.sh" x86_64
built=$SECONDS
source "$root/tools/wine-session.sh"
wine_session_start "$build"
# At least two: a harness test takes two sessions at once.
sessions=${ORVEK_WINE_SESSION_COUNT:-$(nproc)}
wine_session_pool_start "$build" "$((sessions < 2 ? 2 : sessions))"
export ORVEK_WINE_SESSIONS="$build/wine-sessions/resources.json"
# ctest's summary closes the output, its "Total Test time" last.
echo "Harness: set-up and build $((built - started)) s, Wine sessions $((SECONDS - built)) s"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --resource-spec-file "$ORVEK_WINE_SESSIONS" "$@"
