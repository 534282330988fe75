#!/usr/bin/env bash
# Produces every figure of bench/README.md's performance report in one run, on this machine:
# builds the release preset, then measures and prints a Markdown table (figure, value, ratio to
# its limit or rival measured in the same run, and the command behind it).
#
#   bench/perf_report.sh            # everything (about two minutes; the window part needs
#                                   # xvfb-run or a display, and is skipped without)
#   SOAK_SECONDS=600 bench/perf_report.sh   # a shorter soak than the hour
#
# Needs python3 for reading the benchmark JSON.
set -euo pipefail
cd "$(dirname "$0")/.."

SOAK_SECONDS=${SOAK_SECONDS:-3600}
COLD_RUNS=${COLD_RUNS:-20}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake --preset release >/dev/null
cmake --build --preset release -j "$JOBS" >/dev/null
bin=build/release/zelk-drift
bench=build/release/bench/zelk_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The stripped binary.
strip -o "$work/zelk-drift.stripped" "$bin"
stripped=$(stat -c %s "$work/zelk-drift.stripped")

# Benchmarks in one process, so each figure and its rival share the machine's state.
"$bench" --benchmark_filter='AutoplayTenMinutes|BM_FrameOfEmptyScene|RestartMemoryStores|RestartSaveDatabase|PlainSetInt|EncryptedSetInt|InitialiseDerivesKeys' \
    --benchmark_format=json >"$work/bench.json" 2>/dev/null

window_json=""
if [[ -n "${DISPLAY:-}" ]]; then
    "$bench" --benchmark_filter='Window' --benchmark_format=json >"$work/window.json" 2>/dev/null &&
        window_json="$work/window.json"
elif command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$bench" --benchmark_filter='Window' \
        --benchmark_format=json >"$work/window.json" 2>/dev/null && window_json="$work/window.json"
fi

# Cold start of the headless game to the end of its first frame (settings, save database, key
# derivation, scene, one frame), against a start that only prints the version: both are whole
# processes, timed the same way, each in a fresh data folder.
printf 'frames 1\n' >"$work/first-frame.txt"
time_runs() { # label, then the command; prints one wall time in ms per run
    local label=$1
    shift
    for ((i = 0; i < COLD_RUNS; i++)); do
        rm -rf "$work/data"
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        echo "$label $(((end - start) / 1000))"
    done
}
{
    time_runs headless "$bin" --headless --seed 1 --data-dir "$work/data" --script "$work/first-frame.txt"
    time_runs version "$bin" --version
} >"$work/cold.txt"

# The soak: an hour of game time by default, restarts after every game over, invariants
# checked after every fixed step; wall and CPU time and the peak resident set from the kernel.
soak_start=$(date +%s%N)
"$bin" --headless --soak --seconds "$SOAK_SECONDS" --seed 2026 --data-dir "$work/soak" \
    >"$work/soak.json"
soak_end=$(date +%s%N)
soak_wall_ms=$(((soak_end - soak_start) / 1000000))

python3 - "$work" "$stripped" "$soak_wall_ms" "$SOAK_SECONDS" "$window_json" <<'PY'
import json, statistics, sys
work, stripped, soak_wall_ms, soak_seconds, window_json = sys.argv[1:6]
stripped = int(stripped); soak_wall_ms = int(soak_wall_ms)
bench = {b["name"].split("/")[0]: b for b in json.load(open(f"{work}/bench.json"))["benchmarks"]}
budget_us = 1e6 / 60
unit_us = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
def cpu_us(b):
    return b["cpu_time"] * unit_us[b["time_unit"]]

def row(figure, value, ratio, command):
    print(f"| {figure} | {value} | {ratio} | `{command}` |")

print("| figure | value | ratio to limit or rival (same run) | command |")
print("|---|---|---|---|")
a = bench["AutoplayTenMinutes"]
empty = bench["BM_FrameOfEmptyScene"]
frame_us = a["cpu_us_per_frame"]
row("frame cost, autoplay (10 min of game time, 60 fps)", f"{frame_us:.1f} us CPU",
    f"{frame_us / budget_us * 100:.3f} % of the 16.7 ms frame; {frame_us / cpu_us(empty):.0f} x an empty scene's frame ({cpu_us(empty):.3f} us)",
    "zelk_bench --benchmark_filter='AutoplayTenMinutes|BM_FrameOfEmptyScene'")
row("game seconds simulated per CPU second, autoplay", f"{a['game_s_per_cpu_s']:.0f}",
    f"{a['game_s_per_cpu_s']:.0f} x real time", "same")
growth = (f"{a['pool_growth_frames']:.0f} frames where a pool made a copy (the last {a['last_growth_s_into_run']:.0f} s into a run)"
          if a["pool_growth_frames"] else "no pool made a copy")
row("heap allocations per frame of steady play", f"{a['allocs_per_steady_frame']:.3f} average over {a['steady_frames']:.0f} frames",
    f"{growth}; {a['allocs_other_steady_frames']:.0f} allocations in the other frames", "same")
for name, label in (("RestartMemoryStores", "restart, in-memory stores"),
                    ("RestartSaveDatabase", "restart, save database")):
    if name in bench:
        b = bench[name]
        med = b.get("median_us", b["real_time"])
        row(label, f"{med:.0f} us median" + (f", {b['worst_us']:.0f} us worst" if "worst_us" in b else ""),
            f"{med / budget_us * 100:.1f} % of a 16.7 ms frame", f"zelk_bench --benchmark_filter={name}")
for name, label in (("PlainSetInt", "store write, plain"), ("EncryptedSetInt", "store write, encrypted")):
    b = bench[name]
    row(label, f"{b['median_us']:.0f} us median, {b['worst_us']:.0f} us worst of {b['iterations']}",
        f"{b['median_us'] / budget_us * 100:.1f} % of a frame (median)", f"zelk_bench --benchmark_filter={name}")
b = bench["InitialiseDerivesKeys"]
row("key derivation (once per launch)", f"{b['real_time']:.0f} ms", "part of the cold start", "zelk_bench --benchmark_filter=InitialiseDerivesKeys")

cold = {}
for line in open(f"{work}/cold.txt"):
    label, us = line.split()
    cold.setdefault(label, []).append(int(us) / 1000)
h, v = statistics.median(cold["headless"]), statistics.median(cold["version"])
row("cold start to the first frame, headless", f"{h:.1f} ms median of {len(cold['headless'])}",
    f"{h / v:.1f} x a start that only prints the version ({v:.1f} ms)",
    "zelk-drift --headless --seed 1 --data-dir FRESH --script first-frame.txt (frames 1)")
if window_json:
    w = {b["name"].split("/")[0]: b for b in json.load(open(window_json))["benchmarks"]}
    if "WindowColdStart" in w:
        c = w["WindowColdStart"]
        row("cold start to the first frame, windowed (Xvfb, llvmpipe)", f"{c['real_time']:.0f} ms",
            f"{c['real_time'] / h:.1f} x the headless cold start", "xvfb-run -a zelk_bench --benchmark_filter=WindowColdStart")
    for name, b in w.items():
        if name.startswith("WindowGameFrame"):
            row("windowed frame, autoplay (Xvfb, llvmpipe draws on the CPU)",
                f"{b['play_cpu_us'] / 1000:.1f} ms process, {b['play_main_us'] / 1000:.2f} ms main thread; {b['draw_calls']:.0f} draw calls, {b['draw_allocs']:.0f} allocations in drawing",
                f"{b['ratio']:.1f} x / {b['main_ratio']:.1f} x a frame that only clears ({b['clear_cpu_us'] / 1000:.1f} ms / {b['clear_main_us'] / 1000:.2f} ms); main thread {b['play_main_us'] / budget_us * 100:.1f} % of 16.7 ms",
                "xvfb-run -a zelk_bench --benchmark_filter=WindowGameFrame")
else:
    row("windowed figures", "skipped: no display and no xvfb-run", "", "")

s = json.load(open(f"{work}/soak.json"))
row(f"soak, {soak_seconds} s of game time", f"{soak_wall_ms / 1000:.1f} s wall; {s['runs']} runs, {s['fixedSteps']} fixed steps, all checked",
    f"{int(soak_seconds) * 1000 / soak_wall_ms:.0f} x real time", f"zelk-drift --headless --soak --seconds {soak_seconds} --seed 2026")
row("peak memory (soak)", f"{s['peakRssKiB'] / 1024:.1f} MiB resident",
    f"after the first minute {s['rssAfterFirstMinuteKiB'] / 1024:.1f} MiB, at the end {s['rssAtEndKiB'] / 1024:.1f} MiB", "same")
row("pool copies, most in any run (soak)", ", ".join(f"{k.replace('Pooler','')} {v}" for k, v in sorted(s["peakPoolCopies"].items())), "bound checked: 128 each", "same")
row("release binary, stripped", f"{stripped / 1024:.0f} KiB", "", "strip -o x build/release/zelk-drift")
PY
