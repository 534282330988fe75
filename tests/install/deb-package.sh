#!/usr/bin/env bash
# The .deb that cpack makes from a build folder: what it declares, then installed with dpkg -i,
# the installed game launched (headless, from another folder), and removed with dpkg -r, which
# leaves none of its files behind.
# usage: deb-package.sh BUILD_FOLDER WORK_FOLDER   Exit 0: passed; 1: failed; 77: cannot run here.
set -uo pipefail
build="$1"
work="$2"
fail() { echo "FAIL: $*"; exit 1; }
# dpkg waits for nobody: another install on the machine holds its lock for a while.
dpkg_locked() { # COMMAND...
  local out
  for _ in $(seq 120); do
    out=$("$@" 2>&1) && { echo "$out"; return 0; }
    grep -q "lock" <<<"$out" || { echo "$out"; return 1; }
    sleep 1
  done
  echo "$out"
  return 1
}

(cd "$work" && cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >cpack.log 2>&1) ||
  fail "cpack failed: $(tail -20 "$work/cpack.log")"
deb=$(ls "$work"/package/zelk-drift_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "cpack wrote no .deb: $(tail -20 "$work/cpack.log")"
echo "built $(basename "$deb"): $(du -k "$deb" | cut -f1) KB"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for need in fonts-dejavu-core libsdl2 libsodium libsqlite3 libpq5; do
  grep -q "$need" <<<"$depends" || fail "the package does not declare $need"
done
listing=$(dpkg-deb -c "$deb")
for file in ./usr/bin/zelk-drift ./usr/bin/zelk-drift-server ./usr/share/zelk-drift/zelk-drift.toml \
  ./usr/share/man/man6/zelk-drift.6 ./usr/share/man/man6/zelk-drift-server.6 \
  ./usr/share/doc/zelk-drift/copyright ./usr/share/applications/com.zelkdrift.game.desktop; do
  grep -q " $file\$" <<<"$listing" || fail "the package has no $file"
done
mkdir -p "$work/unpacked" && dpkg-deb -x "$deb" "$work/unpacked"
for program in zelk-drift zelk-drift-server; do
  readelf -S "$work/unpacked/usr/bin/$program" | grep -q '\.symtab' && fail "$program is not stripped"
done

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing a package needs root (the package itself was checked)"
  exit 77
fi
# One install at a time on this machine: other build folders run this test too, and one's
# dpkg -r would take away what another has just installed.
exec 9>/var/lock/zelk-drift-package-test.lock
flock -w 600 9 || fail "another run of this test held the machine's package for 10 minutes"
if dpkg-query -W -f='${Status}' zelk-drift 2>/dev/null | grep -q "ok installed"; then
  echo "SKIP: zelk-drift is already installed on this machine; not replacing it"
  exit 77
fi
trap 'dpkg -r zelk-drift >/dev/null 2>&1' EXIT
dpkg_locked dpkg -i "$deb" >"$work/install.log" || fail "dpkg -i failed: $(cat "$work/install.log")"
mkdir -p "$work/data"
printf 'frames 120\nclick CloseTut\nframes 1\nclick BeginGame\nseconds 2\ndump run\n' >"$work/run.txt"
played=$(cd / && zelk-drift --headless --offline --seed 1 --data-dir "$work/data" --script "$work/run.txt" 2>&1) ||
  fail "the installed game failed: $played"
grep -q '"score"' <<<"$played" || fail "the installed game printed no run: $played"
if command -v Xvfb >/dev/null; then
  # In its window too, which reads the font the package depends on. The X server picks a
  # display number no other server uses and writes it out (xvfb-run -a guesses one from the
  # lock files, which other servers starting at the same moment, or holding only the abstract
  # socket, defeat).
  exec 3>"$work/displayfd"
  Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  exec 3>&-
  trap 'kill "$xvfb" 2>/dev/null; dpkg -r zelk-drift >/dev/null 2>&1' EXIT
  for _ in $(seq 400); do
    [ -s "$work/displayfd" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$work/displayfd" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  printf 'frames 30\nscreenshot %s\n' "$work/window.png" >"$work/window.txt"
  windowed=$(cd / && DISPLAY=":$(head -1 "$work/displayfd")" zelk-drift --offline --seed 1 \
    --data-dir "$work/data" --script "$work/window.txt" 2>&1) || fail "the installed game's window failed: $windowed"
  [ -s "$work/window.png" ] || fail "the installed game drew nothing: $windowed"
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  trap 'dpkg -r zelk-drift >/dev/null 2>&1' EXIT
fi
zelk-drift-server --help >/dev/null || fail "the installed server does not start"
man -w zelk-drift >/dev/null 2>&1 || [ -f /usr/share/man/man6/zelk-drift.6 ] || fail "no manual page"
echo "installed, and the game played: $(grep '"score"' <<<"$played" | head -1)"
dpkg_locked dpkg -r zelk-drift >"$work/remove.log" || fail "dpkg -r failed: $(cat "$work/remove.log")"
trap - EXIT
for file in /usr/bin/zelk-drift /usr/bin/zelk-drift-server /usr/share/zelk-drift; do
  [ -e "$file" ] && fail "$file is still there after dpkg -r"
done
echo "ok: the package installs, runs and removes cleanly"
