#!/bin/bash
# Compares what a program meeting a file gets from CXmlDoc (load and parse
# together) with expat's speed on the same generated file; the ratio is on the
# last line. tools/xmlbench/compare.sh [size in MB] [runs]. Installs
# libexpat1-dev when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build/x86_64}
mb=${1:-20}
runs=${2:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/tools/setup.sh"
if ! dpkg-query -W -f='${Status}' libexpat1-dev 2>/dev/null | grep -q "install ok installed"; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libexpat1-dev
fi
BUILD_DIR=$build "$root/tools/build.sh" x86_64 >/dev/null
cc -O2 -o "$work/expat_bench" "$root/tools/xmlbench/expat_bench.c" -lexpat
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all
(cd "$work" && wine "$build/tools/xmlbench/xmlbench.exe" -mb "$mb" -n "$runs" -write bench.xml) | tr -d '\r' |
  tee "$work/ours.txt"
"$work/expat_bench" "$work/bench.xml" "$runs" | tee "$work/expat.txt"
# The mean figures of "load+parse x..." and "expat x...".
ours=$(awk '/^load\+parse/ {print $4}' "$work/ours.txt")
expat=$(awk '/^expat/ {print $4}' "$work/expat.txt")
echo "CXmlDoc load+parse: $ours MB/s"
echo "expat parse:        $expat MB/s"
awk -v a="$ours" -v b="$expat" 'BEGIN {printf "ratio CXmlDoc/expat: %.2f\n", a / b}'

