#!/usr/bin/env bash
# The windowed game frame against a program that only clears (bench/clear_only), both on the
# same display with the same window size, frame count (600 measured after 150 warm-up frames)
# and vsync off: main-thread and whole-process CPU per frame and their ratios, in one run.
# The two alternate ROUNDS times (default 3), so a change in the machine's load falls on both;
# the medians of the rounds are the figures.
#
#   bench/window_ratio.sh [BUILD]     # BUILD: a build folder with the benchmarks (build/release)
#
# Needs a display: run it under xvfb-run -a -s "-screen 0 1280x1024x24" where there is none.
set -euo pipefail
build=${1:-build/release}
rounds=${ROUNDS:-3}
for tool in "$build/bench/zelk_bench" "$build/bench/zelk_clear_only"; do
    [[ -x $tool ]] || {
        echo "window_ratio: $tool is missing; build the release preset first" >&2
        exit 1
    }
done
results=$(mktemp)
trap 'rm -f "$results"' EXIT
for ((i = 0; i < rounds; i++)); do
    "$build/bench/zelk_clear_only" --frames 600 --warmup 150 | sed 's/^/clear /' >>"$results"
    "$build/bench/zelk_bench" --benchmark_filter='^WindowGameFrame' --benchmark_format=json \
        2>/dev/null | python3 -c 'import json, sys
b = json.load(sys.stdin)["benchmarks"][0]
if b.get("error_occurred"):
    sys.exit("window_ratio: WindowGameFrame: " + b.get("error_message", "error"))
print("game", json.dumps({k: b[k] for k in ("play_main_us", "play_cpu_us", "draw_calls")}))' \
        >>"$results"
done
python3 - "$results" <<'PY'
import json, statistics, sys
clear, game = [], []
for line in open(sys.argv[1]):
    kind, data = line.split(" ", 1)
    (clear if kind == "clear" else game).append(json.loads(data))
rows = []
for c, g in zip(clear, game):
    rows.append((g["play_main_us"], c["main_us_per_frame"], g["play_cpu_us"], c["process_us_per_frame"]))
    print(f"round {len(rows)}: main thread {rows[-1][0]:.0f} / {rows[-1][1]:.0f} us = {rows[-1][0] / rows[-1][1]:.2f} x; "
          f"process {rows[-1][2]:.0f} / {rows[-1][3]:.0f} us = {rows[-1][2] / rows[-1][3]:.2f} x")
med = lambda k: statistics.median(r[k] for r in rows)
ratio = lambda a, b: statistics.median(r[a] / r[b] for r in rows)
print(f"median: game frame {med(0):.0f} us main thread, {med(2):.0f} us process; clear-only frame "
      f"{med(1):.0f} us main thread, {med(3):.0f} us process; ratios {ratio(0, 1):.2f} x main thread, "
      f"{ratio(2, 3):.2f} x process; draw calls at most {max(g['draw_calls'] for g in game):.0f}")
PY
