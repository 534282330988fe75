#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, `fuzz` preset) and runs each for a short time from its
# committed seed corpus. New inputs go to a scratch folder so the committed seeds stay as they
# are. Usage: scripts/fuzz-short.sh [seconds per target, default 60]
set -euo pipefail
seconds="${1:-60}"
cd "$(dirname "$0")/.."

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc 2>/dev/null || echo 2)"

status=0
for source in fuzz/*_fuzz.cpp; do
  target="$(basename "$source" .cpp)"
  scratch="fuzz/corpus-run/$target"
  mkdir -p "$scratch" "fuzz/corpus/$target"
  echo "fuzzing $target for ${seconds}s"
  if ! "build/fuzz/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$scratch-" "$scratch" "fuzz/corpus/$target" 2>"$scratch.log"; then
    echo "$target FAILED; see $scratch.log" >&2
    tail -40 "$scratch.log" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|cov:" "$scratch.log" | tail -2
  fi
done
exit $status
