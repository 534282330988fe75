#!/usr/bin/env bash
# `make web`: the game for the browser in build/web/ (index.html and its files, each with a
# precompressed .br and .gz beside it, for any static server) and the headless game for Node
# (build/web/zelk-drift-headless.js).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

"$here/install-deps.sh"
start=$SECONDS
prefix="$(JOBS="$jobs" "$here/build-deps.sh" | tail -1)"
echo "make web: the libraries were ready after $((SECONDS - start)) s" >&2
# shellcheck source=env.sh
. "$here/env.sh"

tree="$root/build/web-build"
# Fast code over the smallest: the start screen must be up within a second of loading, and
# the optimised build's start-up (key derivation, scene, first frame) is the larger part of
# that; it weighs about 50 KB more gzipped (bench/README.md).
emcmake cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DZELK_BENCH=OFF -DZELK_WEB_DEPS="$prefix" >/dev/null
cmake --build "$tree" -j "$jobs"

out="$root/build/web"
rm -rf "$out"
mkdir -p "$out"
cp "$tree"/index.{html,js,wasm,data} "$tree/zelk-drift-headless.js" "$out/"
# The page's settings, beside it: a host sets its own (web/settings.js).
cp "$root/config/zelk-drift.toml" "$out/"
# The headless game under Node finds its settings beside its script, as the native build's do.
mkdir -p "$out/config"
cp "$root/config/zelk-drift.toml" "$out/config/"
# The icons for the manifest and the favicon, drawn by the game's own icon code under Node.
node --no-experimental-fetch "$tree/make-icons.js" "$tree/icons" 32 180 192 512
node "$here/finish-page.mjs" "$out" "$root/web" "$tree/icons"
echo "build/web: $(du -sh "$out" | cut -f1) (serve it with: node tests/web/serve.mjs build/web 8000)"
