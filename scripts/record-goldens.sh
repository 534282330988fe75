#!/usr/bin/env bash
# Records the golden replays again (tests/golden/README.md says when): runs each script of
# tests/golden/runs/ headless with the seed on its first line ("# seed N"), keeps the replay of
# the script's last finished run as tests/golden/NAME.replay, then writes each golden's expected
# state (NAME.json, NAME.trace) from re-simulating it. Uses the dev build (built first).
# Usage: scripts/record-goldens.sh
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset dev >/dev/null
cmake --build --preset dev -j 8 --target zelk-drift golden_tests >/dev/null

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for script in tests/golden/runs/*.script; do
  name="$(basename "$script" .script)"
  seed="$(sed -n '1s/^# seed \([0-9][0-9]*\)$/\1/p' "$script")"
  if [[ -z "$seed" ]]; then
    echo "$script: the first line must be '# seed N'" >&2
    exit 1
  fi
  { cat "$script"; printf 'replay save %s\n' "$scratch/$name.replay"; } >"$scratch/$name.txt"
  build/dev/zelk-drift --headless --seed "$seed" --data-dir "$scratch/data-$name" \
    --script "$scratch/$name.txt" >/dev/null
  cp "$scratch/$name.replay" "tests/golden/$name.replay"
  echo "recorded $name ($(stat -c %s "tests/golden/$name.replay") bytes)"
done
ZELK_RECORD_GOLDENS=1 build/dev/tests/golden_tests --gtest_brief=1 >/dev/null
build/dev/tests/golden_tests --gtest_brief=1
