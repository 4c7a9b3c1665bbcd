#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build folder and runs each for a bounded
# time; a crash, a leak or a failed check stops with a non-zero status.
#   scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${FUZZ_BUILD:-build-fuzz}
jobs=${JOBS:-4}
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOLVARY_SANITIZE=ON -DTOLVARY_FUZZ=ON >/dev/null
cmake --build "$build" -j "$jobs" --target save_decode_fuzz
# The corpus grows in the build folder; the seeds in the source tree stay as committed.
corpus="$build/fuzz-corpus/save_decode"
mkdir -p "$corpus"
"$build/tests/fuzz/save_decode_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -dict=tests/fuzz/save.dict "$corpus" tests/fuzz/corpus/save_decode
