#!/usr/bin/env bash
# The browser build's tests, for `make test`: builds it (make web), installs the test's npm
# packages from the lock file, then compares the headless game under Node with the native one
# and plays the page in headless Chromium, on a desktop and as a phone, and puts its saves
# through two tabs, a browser without IndexedDB and a reload at the game over, plays a shared
# run's link against a real PostgreSQL and leaderboard server, and sends a run played on the page
# to such a server, and races the day's #1 from that server as a ghost, online and then from
# the copy kept. Needs the native dev build (build/dev: the game and the server). Each step
# says how long it took, as the library build from source
# dominates a run without its cache.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
step() { # NAME COMMAND...
  local name="$1" start=$SECONDS
  shift
  "$@"
  echo "web tests: $name took $((SECONDS - start)) s"
}
step "make web" "$root/scripts/web/build.sh"
step "npm ci" bash -c "cd '$here' && npm ci --no-audit --no-fund --loglevel=error"
step "Node against native" "$here/node-hash-test.sh" "$root/build/dev/zelk-drift" \
  "$root/build/web/zelk-drift-headless.js"
step "the page in Chromium" node "$here/browser-test.mjs" "$root/build/web" "$root/build/web-test"
step "the page as a phone meets it" node "$here/phone-test.mjs" "$root/build/web" "$root/build/web-test"
step "the page's saves: two tabs, no IndexedDB, a reload at the game over" node "$here/saves-test.mjs" "$root/build/web"
step "a shared run's link, from a real server" node "$here/shared-run-test.mjs" "$root/build/web" "$root/build/dev" "$root/build/web-test"
step "the page's run on a real leaderboard server" node "$here/online-test.mjs" "$root/build/web" \
  "$root/build/dev/zelk-drift-server" "$root/build/web-test"
step "the day's #1 raced as a ghost on the page" node "$here/board-ghost-test.mjs" "$root/build/web" \
  "$root/build/dev/zelk-drift-server" "$root/build/web-test"
