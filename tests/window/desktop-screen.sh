#!/usr/bin/env bash
# The game's window on a small laptop's screen (1366 x 768) with a real window manager
# (openbox): the first window, frame included, is all on the screen; moved and resized by the
# player, it opens there again on the next two launches. Each launch is closed as a player
# would (Alt+F4 through the window manager), so the game keeps its place on the way out.
# usage: desktop-screen.sh GAME_BINARY WORK_FOLDER   Exit 0: passed; 1: failed; 77: cannot run here.
set -uo pipefail
game="$1"
work="$2"
for tool in Xvfb openbox xdotool xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
mkdir -p "$work/data"
game_pid=
xvfb=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "${openbox:-}" ] && kill "$openbox" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
# The X server picks a display number no other server uses (its lock files and its sockets,
# the abstract ones that other machines of this network may hold too) and writes it out.
exec 3>"$work/displayfd"
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 400); do
  [ -s "$work/displayfd" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
[ -s "$work/displayfd" ] || { echo "SKIP: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 77; }
export DISPLAY=":$(head -1 "$work/displayfd")"
openbox >"$work/openbox.log" 2>&1 &
openbox=$!
# The game must open its window under the window manager, not before it is up.
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
for _ in $(seq 400); do wm_up && break; sleep 0.05; done
wm_up || { echo "FAIL: openbox did not start on $DISPLAY: $(cat "$work/openbox.log")"; exit 1; }

fail() { echo "FAIL: $*"; exit 1; }
# The inside's place and size, and the frame around it (left right top bottom).
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /^ +Width/{w=$2} /^ +Height/{h=$2} END{print x, y, w, h}'
}
frame() { xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,; }
# Waits for the window to be framed and to stay put for a moment (the game may still move it).
settled() {
  local last="" now
  for _ in $(seq 200); do
    now="$(geometry "$1") $(frame "$1")"
    [ "$now" = "$last" ] && [ -n "$(frame "$1")" ] && { echo "$now"; return; }
    last=$now
    sleep 0.1
  done
  echo "$last"
}
launch() {
  "$game" --offline --seed 1 --data-dir "$work/data" >>"$work/game.log" 2>&1 &
  game_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$game_pid" --name "Zelk Drift" | head -1)
  [ -n "$window" ] || fail "no window appeared: $(tail -5 "$work/game.log")"
}
close() {
  # Again if a busy machine let the key reach the window manager before the window had focus.
  local closed=
  for _ in 1 2 3 4; do
    xdotool windowactivate --sync "$window" key alt+F4 2>/dev/null
    timeout 5 tail --pid="$game_pid" -f /dev/null && { closed=1; break; }
  done
  [ -n "$closed" ] || fail "the game did not close on Alt+F4"
  wait "$game_pid" || fail "the game exited with $?: $(tail -5 "$work/game.log")"
  game_pid=
}

launch
read -r x y w h left right top bottom <<<"$(settled "$window")"
echo "first launch: inside ${w}x${h} at $x,$y, frame $left $right $top $bottom"
[ -n "$bottom" ] || fail "the window manager never framed the window"
((x - left >= 0 && y - top >= 0 && x + w + right <= 1366 && y + h + bottom <= 768)) ||
  fail "the window (frame included) is not all on the 1366x768 screen"
((h >= 600)) || fail "the window is needlessly small (${w}x${h})"
xdotool windowsize "$window" 360 640 windowmove "$window" 100 60
read -r x y w h _ <<<"$(settled "$window")"
moved="$x $y $w $h"
echo "moved by the player to: $moved"
close
for n in 2 3; do
  launch
  read -r x y w h _ <<<"$(settled "$window")"
  echo "launch $n: $x $y $w $h"
  [ "$x $y $w $h" = "$moved" ] || fail "launch $n opened at $x $y $w $h, not where it was left ($moved)"
  close
done
echo "ok: the window fits the screen and keeps its place over three launches"
