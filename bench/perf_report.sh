#!/usr/bin/env bash
# Produces every figure of bench/README.md's performance report in one run, on this machine:
# installs what is missing (scripts/install-deps.sh), builds the release preset, then measures
# and prints a Markdown table (figure, value, ratio to its limit or rival measured in the same
# run, and the command behind it).
#
#   bench/perf_report.sh                    # everything, with the hour-long soak
#   SOAK_SECONDS=600 bench/perf_report.sh   # a shorter soak than the hour
#
# The window part (the window benchmarks and the windowed cold start) runs on DISPLAY when the
# game opens its window there, else on a virtual display of xvfb-run, all in one session. Any
# benchmark or start that fails stops the script with its own message and a non-zero status.
# python3 reads the benchmark JSON.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

SOAK_SECONDS=${SOAK_SECONDS:-3600}
COLD_RUNS=${COLD_RUNS:-20}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake --preset release >/dev/null
cmake --build --preset release -j "$JOBS" >/dev/null
bin=build/release/zelk-drift
bench=build/release/bench/zelk_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "perf_report: $*" >&2
    exit 1
}

# benchjson.py: reads zelk_bench's JSON by benchmark name, without the /iterations:N and
# /manual_time suffixes; run as a script (check_bench), it checks that every named benchmark
# ran and that none reported an error, printing the benchmarks' own messages otherwise.
cat >"$work/benchjson.py" <<'PY'
import json, re, sys
def key(name):
    return re.sub(r"/(iterations|repeats|threads):\d+|/manual_time|/real_time|/process_time", "", name)
def results(path):
    return {key(b["name"]): b for b in json.load(open(path))["benchmarks"]}
if __name__ == "__main__":
    path, names = sys.argv[1], sys.argv[2:]
    try:
        runs = json.load(open(path))["benchmarks"]
    except (OSError, ValueError, KeyError) as e:
        sys.exit(f"perf_report: no benchmark results in the output ({e})")
    ran = {key(b["name"]) for b in runs}
    problems = [f"{b['name']}: {b.get('error_message', 'error')}" for b in runs if b.get("error_occurred")]
    problems += [f"{n}: did not run (ran: {', '.join(sorted(ran)) or 'nothing'})" for n in names if n not in ran]
    if problems:
        sys.exit("perf_report: benchmark failed:\n  " + "\n  ".join(problems))
PY
# check_bench JSON STDERR NAME...: benchjson.py's check; on a failure also the end of STDERR,
# then stops.
check_bench() {
    local json=$1 err=$2
    shift 2
    if ! python3 "$work/benchjson.py" "$json" "$@"; then
        echo "perf_report: the end of the benchmark's standard error:" >&2
        tail -n 20 "$err" >&2
        exit 1
    fi
}
# run_bench JSON STDERR ARGS...: zelk_bench with ARGS, JSON output; a non-zero exit stops here.
run_bench() {
    local json=$1 err=$2 status=0
    shift 2
    "$bench" "$@" --benchmark_format=json >"$json" 2>"$err" || status=$?
    if ((status)); then
        echo "perf_report: zelk_bench $* exited with status $status:" >&2
        tail -n 20 "$err" >&2
        return 1
    fi
}

# The stripped binary.
strip -o "$work/zelk-drift.stripped" "$bin"
stripped=$(stat -c %s "$work/zelk-drift.stripped")

# Benchmarks in one process, so each figure and its rival share the machine's state.
headless_benches=(AutoplayTenMinutes BM_FrameOfEmptyScene RestartMemoryStores RestartSaveDatabase
    PlainSetInt EncryptedSetInt InitialiseDerivesKeys)
filter=$(
    IFS='|'
    echo "^(${headless_benches[*]})(/|\$)"
)
run_bench "$work/bench.json" "$work/bench.err" --benchmark_filter="$filter" || exit 1
check_bench "$work/bench.json" "$work/bench.err" "${headless_benches[@]}"

# Cold starts to the end of the first frame (settings, save database, key derivation, scene,
# one frame), headless and windowed, against a start that only prints the version: all whole
# processes of the game's binary, timed the same way, each in a fresh data folder.
printf 'frames 1\n' >"$work/first-frame.txt"
time_runs() { # label, then the command; prints one wall time in microseconds per run
    local label=$1 i start end
    shift
    for ((i = 0; i < COLD_RUNS; i++)); do
        rm -rf "$work/data"
        start=$(date +%s%N)
        if ! "$@" >/dev/null 2>"$work/run.err"; then
            echo "perf_report: the $label start failed: $*" >&2
            cat "$work/run.err" >&2
            return 1
        fi
        end=$(date +%s%N)
        echo "$label $(((end - start) / 1000))"
    done
}
{
    time_runs headless "$bin" --headless --seed 1 --data-dir "$work/data" --script "$work/first-frame.txt" &&
        time_runs version "$bin" --version
} >"$work/cold.txt" || exit 1

# The window part, in one display session: the window benchmarks, then the windowed cold start
# (without --headless the game opens its window; the script ends it after the first frame).
window_part() {
    run_bench "$work/window.json" "$work/window.err" --benchmark_filter=Window &&
        check_bench "$work/window.json" "$work/window.err" WindowGameFrame WindowOpenInProcess &&
        time_runs windowed "$bin" --seed 1 --data-dir "$work/data" --script "$work/first-frame.txt" \
            >"$work/cold-window.txt"
}
export bench bin work COLD_RUNS # for the xvfb-run session, which gets the functions as text
if [[ -n "${DISPLAY:-}" ]] &&
    "$bin" --seed 1 --data-dir "$work/probe" --script "$work/first-frame.txt" >/dev/null 2>"$work/probe.err"; then
    display="the display in DISPLAY"
    window_part || exit 1
else
    if [[ -n "${DISPLAY:-}" ]]; then
        echo "perf_report: no window opens on DISPLAY=$DISPLAY ($(tail -n 1 "$work/probe.err")); using xvfb-run" >&2
    fi
    if ! command -v xvfb-run >/dev/null; then
        fail "the window part needs a working DISPLAY or xvfb-run (Debian package xvfb)"
    fi
    display="Xvfb, llvmpipe"
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        bash -c "$(declare -f run_bench check_bench time_runs window_part); window_part" ||
        fail "the window part failed under xvfb-run"
fi

# The soak: an hour of game time by default, restarts after every game over, invariants
# checked after every fixed step; wall time here, the peak resident set from the kernel.
soak_start=$(date +%s%N)
"$bin" --headless --soak --seconds "$SOAK_SECONDS" --seed 2026 --data-dir "$work/soak" \
    >"$work/soak.json" || fail "the soak failed"
soak_end=$(date +%s%N)
soak_wall_ms=$(((soak_end - soak_start) / 1000000))

python3 - "$work" "$stripped" "$soak_wall_ms" "$SOAK_SECONDS" "$display" <<'PY'
import json, statistics, sys
work, stripped, soak_wall_ms, soak_seconds, display = sys.argv[1:6]
stripped = int(stripped); soak_wall_ms = int(soak_wall_ms)
sys.path.insert(0, work)
from benchjson import results
bench = results(f"{work}/bench.json")
w = results(f"{work}/window.json")
budget_us = 1e6 / 60
unit_us = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
def cpu_us(b):
    return b["cpu_time"] * unit_us[b["time_unit"]]
def real_us(b):
    return b["real_time"] * unit_us[b["time_unit"]]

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
    b = bench[name]
    row(label, f"{b['median_us']:.0f} us median, {b['worst_us']:.0f} us worst",
        f"{b['median_us'] / budget_us * 100:.1f} % of a 16.7 ms frame", f"zelk_bench --benchmark_filter={name}")
for name, label in (("PlainSetInt", "store write, plain"), ("EncryptedSetInt", "store write, encrypted")):
    b = bench[name]
    row(label, f"{b['median_us']:.0f} us median, {b['worst_us']:.0f} us worst of {b['iterations']}",
        f"{b['median_us'] / budget_us * 100:.1f} % of a frame (median)", f"zelk_bench --benchmark_filter={name}")
b = bench["InitialiseDerivesKeys"]
row("key derivation (once per launch)", f"{real_us(b) / 1000:.0f} ms", "part of the cold start", "zelk_bench --benchmark_filter=InitialiseDerivesKeys")

cold = {}
for path in (f"{work}/cold.txt", f"{work}/cold-window.txt"):
    for line in open(path):
        label, us = line.split()
        cold.setdefault(label, []).append(int(us) / 1000)
h, v, win = (statistics.median(cold[k]) for k in ("headless", "version", "windowed"))
row("cold start to the first frame, headless", f"{h:.1f} ms median of {len(cold['headless'])}",
    f"{h / v:.1f} x a start that only prints the version ({v:.1f} ms)",
    "zelk-drift --headless --seed 1 --data-dir FRESH --script first-frame.txt (frames 1)")
xvfb = display.startswith("Xvfb")
row(f"cold start to the first frame, windowed ({display})", f"{win:.1f} ms median of {len(cold['windowed'])}",
    f"{win / h:.1f} x the headless cold start ({h:.1f} ms)",
    ("xvfb-run -a " if xvfb else "") + "zelk-drift --seed 1 --data-dir FRESH --script first-frame.txt (frames 1)")
c = w["WindowOpenInProcess"]
row(f"window opened to its first frame inside the bench process ({display}; synthetic 60-platform track)",
    f"{real_us(c) / 1000:.0f} ms wall, mean of {c['iterations']}",
    "no rival: no settings, save database, key derivation or game scene, so not a cold start",
    ("xvfb-run -a " if xvfb else "") + "zelk_bench --benchmark_filter=WindowOpenInProcess")
b = w["WindowGameFrame"]
row(f"windowed frame, autoplay ({display}" + (" draws on the CPU)" if xvfb else ")"),
    f"{b['play_cpu_us'] / 1000:.1f} ms process, {b['play_main_us'] / 1000:.2f} ms main thread; {b['draw_calls']:.0f} draw calls, {b['draw_allocs']:.0f} allocations in drawing",
    f"{b['ratio']:.1f} x / {b['main_ratio']:.1f} x a frame that only clears ({b['clear_cpu_us'] / 1000:.1f} ms / {b['clear_main_us'] / 1000:.2f} ms); main thread {b['play_main_us'] / budget_us * 100:.1f} % of 16.7 ms",
    ("xvfb-run -a " if xvfb else "") + "zelk_bench --benchmark_filter=WindowGameFrame")

s = json.load(open(f"{work}/soak.json"))
row(f"soak, {soak_seconds} s of game time", f"{soak_wall_ms / 1000:.1f} s wall; {s['runs']} runs, {s['fixedSteps']} fixed steps, all checked",
    f"{int(soak_seconds) * 1000 / soak_wall_ms:.0f} x real time", f"zelk-drift --headless --soak --seconds {soak_seconds} --seed 2026")
memory = s["process"]
first_minute = memory["rssAfterFirstMinuteKiB"] # null in a soak shorter than a minute
row("peak memory (soak)", f"{memory['peakRssKiB'] / 1024:.1f} MiB resident",
    (f"after the first minute {first_minute / 1024:.1f} MiB, " if first_minute is not None else "")
    + f"at the end {memory['rssAtEndKiB'] / 1024:.1f} MiB", "same")
row("pool copies, most in any run (soak)", ", ".join(f"{k.replace('Pooler','')} {v}" for k, v in sorted(s["peakPoolCopies"].items())), "bound checked: 128 each", "same")
row("release binary, stripped", f"{stripped / 1024:.0f} KiB", "", "strip -o x build/release/zelk-drift")
PY
