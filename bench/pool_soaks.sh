#!/bin/sh
# The most copies each platform pool made in any run of 20-minute soaks over many seeds: what
# the pools' start-up sizes (SceneTuning.h) must cover so that play never grows one.
#   bench/pool_soaks.sh [BINARY] [FIRST_SEED] [SEEDS] [SECONDS]
# Defaults: build/release/zelk-drift, seeds 1 to 200, 1200 s each. Prints each pool's most
# copies and the first seed that reached it: a pool that never grew shows its start-up size.
set -eu
binary=${1:-build/release/zelk-drift}
first=${2:-1}
count=${3:-200}
seconds=${4:-1200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seed=$first
while [ "$seed" -lt $((first + count)) ]; do
    mkdir "$work/$seed"
    "$binary" --headless --soak --seconds "$seconds" --seed "$seed" --data-dir "$work/$seed" \
        >"$work/$seed.json"
    seed=$((seed + 1))
done
python3 - "$work" "$first" "$count" <<'PY'
import json, sys
work, first, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
peak = {}
for seed in range(first, first + count):
    with open(f"{work}/{seed}.json") as f:
        summary = json.loads(f.read().strip().splitlines()[-1])
    for pool, copies in summary["peakPoolCopies"].items():
        if copies > peak.get(pool, (0, 0))[0]:
            peak[pool] = (copies, seed)
for pool in sorted(peak):
    print(f"{pool}: {peak[pool][0]} (seed {peak[pool][1]})")
PY
