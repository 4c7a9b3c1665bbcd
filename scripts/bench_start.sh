#!/usr/bin/env bash
# The game's start timed as whole processes beside its floor: the real `tolvary` going from the
# launch screen through "Jouer" to the first frame of the hub (a player with a companion, so
# the pet home) and ending, against `tolvary_bare_window`, which opens the same window the
# same way, presents one frame and ends. Both run under a private Xvfb when it is installed
# (else SDL's dummy driver), alternately, after one warm-up run each, each timed from its
# start to that first frame shown; the medians are compared. Prints one line; the goal is a
# ratio of 1.5 at most.
#   scripts/bench_start.sh [build folder, default: build] [runs, default: 21]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-21}
game="$build/tolvary"
bare="$build/bench/tolvary_bare_window"
for program in "$game" "$bare"; do
  if [ ! -x "$program" ]; then
    echo "start: $program is missing (make bench builds it)" >&2
    exit 1
  fi
done

dir=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$dir"
}
trap cleanup EXIT

# Every run plays in this folder's user data, never the user's own.
export XDG_DATA_HOME="$dir/data" HOME="$dir"
mkdir -p "$XDG_DATA_HOME"

# The player: a new game, the first companion adopted, so later starts open the pet home.
cat >"$dir/adopt.txt" <<'EOF'
until Launch_play
tap Launch_play
until Adopt_mochi
tap Adopt_mochi
until PetHome
quit
EOF
if ! SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$game" --no-update --seconds=60 \
       --script="$dir/adopt.txt" >"$dir/adopt.log" 2>&1; then
  tail -n 20 "$dir/adopt.log" >&2
  exit 1
fi

# A finger on "Jouer" as soon as it shows, and the end once the pet home is drawn. The script
# runs one line a frame, so each "log" prints just after the frame that first showed what the
# line before waited for: the launch screen, then the pet home.
cat >"$dir/start.txt" <<'EOF'
until Launch_play
log launch
tap Launch_play 0
until PetHome
log frame
quit
EOF

where="SDL's dummy driver"
if command -v Xvfb >/dev/null; then
  exec 3>"$dir/display"
  Xvfb -displayfd 3 -screen 0 1280x1400x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do
    if [ -s "$dir/display" ]; then break; fi
    sleep 0.05
  done
  if [ -s "$dir/display" ]; then
    export DISPLAY=":$(head -n 1 "$dir/display")"
    unset WAYLAND_DISPLAY SDL_VIDEODRIVER
    where="Xvfb"
  else
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  fi
fi
if [ "$where" != Xvfb ]; then export SDL_VIDEODRIVER=dummy; fi
# Sound: SDL's dummy device, which opens at once and closes as a real one does (the game then
# pays SDL's drain on close, as on a player's machine), unless the caller names a driver.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# Milliseconds from a run's start to its line "launch" (the game's launch screen shown; the
# bare window has none: 0) and to its line "frame" (its first frame, or the hub's, shown). What
# follows, the closing of the sound device and the final save, is not start-up. The run still
# has to end well, or the benchmark stops.
time_run() {
  local t0 launch=0 frame= line status=
  t0=$EPOCHREALTIME
  exec 4< <("$@" 2>"$dir/run.log"; echo "exit $?")
  while IFS= read -r line <&4; do
    if [[ $line == *launch ]]; then launch=$EPOCHREALTIME; fi
    if [ -z "$frame" ] && [[ $line == *frame ]]; then frame=$EPOCHREALTIME; fi
    if [[ $line == "exit "* ]]; then status=${line#exit }; fi
  done
  exec 4<&-
  if [ "$status" != 0 ] || [ -z "$frame" ]; then
    echo "start: $* failed" >&2
    tail -n 20 "$dir/run.log" >&2
    exit 1
  fi
  awk -v a="$t0" -v l="$launch" -v b="$frame" 'BEGIN {
    printf "%.3f %.3f\n", (l > 0 ? (l - a) * 1000 : 0), (b - a) * 1000 }'
}
start_game() { "$game" --no-update --seconds=60 --script="$dir/start.txt"; }

time_run "$bare" >/dev/null
time_run start_game >/dev/null
: >"$dir/bare.ms"
: >"$dir/game.ms"
for _ in $(seq "$runs"); do
  time_run "$bare" >>"$dir/bare.ms"
  time_run start_game >>"$dir/game.ms"
done

# The median of one column of a file of timings.
median() {
  awk -v k="$2" '{ print $k }' "$1" | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
bare_ms=$(median "$dir/bare.ms" 2)
launch_ms=$(median "$dir/game.ms" 1)
hub_ms=$(median "$dir/game.ms" 2)
# The hub's start is timed run by run, from the launch screen shown to the hub shown.
awk '{ print 0, $2 - $1 }' "$dir/game.ms" >"$dir/enter.ms"
enter_ms=$(median "$dir/enter.ms" 2)
load=$(cut -d ' ' -f 1-3 /proc/loadavg)
awk -v e="$enter_ms" -v s="$launch_ms" -v g="$hub_ms" -v b="$bare_ms" -v n="$runs" -v w="$where" -v l="$load" -v c="$(nproc)" -v a="$SDL_AUDIODRIVER" 'BEGIN {
  printf "start: launch screen to first hub frame %.1f ms, bare window opened the same way %.1f ms; ratio %.2f; goal 1.5 (the whole process: launch screen shown at %.1f ms, hub at %.1f ms, %.2f x the bare window; medians of %d processes each, %s, sound %s, load %s on %d cores)\n", e, b, e / b, s, g, g / b, n, w, a, l, c
}'
