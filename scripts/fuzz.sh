#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build folder and runs them side by side,
# each for a bounded time. Each prints one summary line; a crash, a leak or a failed check
# prints the end of that fuzzer's log and stops with a non-zero status.
#   scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${FUZZ_BUILD:-build-fuzz}
jobs=${JOBS:-4}
# name and dictionary of each target; the seeds are tests/fuzz/corpus/<name>.
targets=(
  "save_decode tests/fuzz/save.dict"
  "move_round_trip tests/fuzz/protocol.dict"
  "client_frames tests/fuzz/protocol.dict"
  "server_frames tests/fuzz/protocol.dict"
  "json_reader tests/fuzz/save.dict"
)
names=()
for t in "${targets[@]}"; do names+=("${t%% *}_fuzz"); done

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOLVARY_SANITIZE=ON -DTOLVARY_FUZZ=ON >/dev/null
if ! cmake --build "$build" -j "$jobs" --target "${names[@]}" >"$build/fuzz-build.log" 2>&1; then
  tail -n 60 "$build/fuzz-build.log"
  exit 1
fi

# The corpora grow in the build folder; the seeds in the source tree stay as committed.
logs="$build/fuzz-logs"
mkdir -p "$logs"
pids=()
for t in "${targets[@]}"; do
  name=${t%% *}
  dict=${t#* }
  corpus="$build/fuzz-corpus/$name"
  mkdir -p "$corpus"
  "$build/tests/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -dict="$dict" -artifact_prefix="$logs/${name}-" \
    "$corpus" "tests/fuzz/corpus/$name" >"$logs/$name.log" 2>&1 &
  pids+=($!)
done

status=0
i=0
for t in "${targets[@]}"; do
  name=${t%% *}
  log="$logs/$name.log"
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    inputs=$(find "$build/fuzz-corpus/$name" -type f | wc -l)
    echo "fuzz $name: ${runs:-?} runs in ${seconds} s, ${inputs} inputs in the corpus, no failure"
  else
    status=1
    echo "fuzz $name: FAILED (log: $log, artifacts: $logs/${name}-*)"
    tail -n 60 "$log"
  fi
  i=$((i + 1))
done
exit $status
