#!/usr/bin/env bash
# The size of a replay of real windowed play: opens the game's window (run it under xvfb-run or
# on a desktop), closes the tutorial, leaves the start screen up for IDLE seconds (the window's
# own frame lengths, measured by its pacer, all recorded), starts a run, optionally taps the
# hold control every half second (Space) until the run ends, and prints the kept replay's size
# and the bytes it takes per five minutes of the real time it records (--verify's
# recordedSeconds: from the scene's load to the game over).
# Usage: xvfb-run -a -s "-screen 0 1080x1920x24" bench/window_replay_size.sh DATA-DIR presses|none IDLE [SEED]
set -euo pipefail
data="$1" presses="$2" idle="$3" seed="${4:-3}"
game="$(dirname "$0")/../build/release/zelk-drift"
SDL_AUDIODRIVER=dummy "$game" --seed "$seed" --data-dir "$data" >"$data.log" 2>&1 &
pid=$!
sleep 3
xdotool key Escape
sleep "$idle"
# PLAY, where the start screen puts it in the 540 x 960 window centred on a 1080 x 1920 screen.
xdotool mousemove 540 1131 click 1
if [[ "$presses" == presses ]]; then
  for _ in $(seq 30); do
    sleep 0.35
    xdotool keydown space
    sleep 0.15
    xdotool keyup space
  done
fi
sleep 25
kill "$pid"
wait "$pid" || true
bytes=$(stat -c %s "$data/last-run.replay")
seconds=$("$game" --verify "$data/last-run.replay" | sed -n 's/.*"recordedSeconds":\([0-9.]*\).*/\1/p')
awk -v b="$bytes" -v s="$seconds" \
  'BEGIN { printf "replay %d bytes for %.1f s recorded: %.1f KB per five minutes\n", b, s, b * 300 / s / 1024 }'
