#!/usr/bin/env bash
# The clean configure + build, timed beside its floor: the build's own CPU time spread over
# every core (what a perfectly parallel build would take). The compiler cache is off, the
# build goes into a temporary folder. Prints one line; the goal is 60 s on 15 cores.
#   scripts/bench_build.sh [jobs, default: every core]
set -euo pipefail
cd "$(dirname "$0")/.."
cores=$(nproc)
jobs=${1:-$cores}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
TIMEFORMAT='%R %U %S'
if ! { time (CCACHE_DISABLE=1 cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
               >"$dir.log" 2>&1 &&
             CCACHE_DISABLE=1 cmake --build "$dir" -j "$jobs" >>"$dir.log" 2>&1); } \
     2>"$dir.time"; then
  tail -n 40 "$dir.log"
  rm -f "$dir.log" "$dir.time"
  exit 1
fi
read -r wall user sys <"$dir.time"
rm -f "$dir.log" "$dir.time"
awk -v w="$wall" -v u="$user" -v s="$sys" -v c="$cores" -v j="$jobs" 'BEGIN {
  floor = (u + s) / c
  printf "build: clean configure + build %.1f s with %d jobs on %d cores; CPU %.0f s, floor (CPU / cores) %.1f s; ratio %.2f; goal 60 s on 15 cores\n", w, j, c, u + s, floor, w / floor
}'
