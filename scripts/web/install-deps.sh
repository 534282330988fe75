#!/usr/bin/env bash
# The Debian packages of the browser build and its tests, with the native build's: emscripten,
# tcl, dpkg-dev and autotools (SQLite's amalgamation, apt-get source, libsodium's configure),
# fonttools (the page's font, cut to the characters shown), Chromium and Node with npm.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
extra=(emscripten tcl dpkg-dev autoconf automake libtool fonttools chromium)
# Node may come from another Debian-format package that brings its own npm.
command -v node >/dev/null 2>&1 || extra+=(nodejs)
command -v npm >/dev/null 2>&1 || extra+=(npm)
"$root/scripts/install-deps.sh" "${extra[@]}"
