#!/usr/bin/env bash
# The browser build's tests, for `make test`: builds it (make web), installs the test's npm
# packages from the lock file, then compares the headless game under Node with the native one
# and plays the page in headless Chromium. Needs the native dev build (build/dev).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
"$root/scripts/web/build.sh"
(cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
"$here/node-hash-test.sh" "$root/build/dev/zelk-drift" "$root/build/web/zelk-drift-headless.js"
node "$here/browser-test.mjs" "$root/build/web" "$root/build/web-test"
