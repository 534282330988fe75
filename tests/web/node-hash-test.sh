#!/usr/bin/env bash
# The headless game built for the web, run under Node, against the native build: for the same
# script and seed both print the same lines (every dump, every `dump hash`) byte for byte and
# exit the same way; the built-in autoplay run gives the same summary (less the process's own
# memory figures, which belong to the machine).
# usage: node-hash-test.sh NATIVE_BINARY NODE_SCRIPT
set -uo pipefail
native="$1"
node_game="$2"
here="$(cd "$(dirname "$0")" && pwd)"
for f in "$native" "$node_game"; do
  [ -f "$f" ] || { echo "FAIL: $f is missing (build it: make build-dev / make web)"; exit 1; }
done
command -v node >/dev/null || { echo "FAIL: node is not installed"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# run NAME ARGS...: the output of both builds, each with a fresh data folder.
run_both() {
  local name="$1"
  shift
  mkdir -p "$work/$name-native" "$work/$name-node"
  "$native" "$@" --data-dir "$work/$name-native" >"$work/$name.native.out" 2>"$work/$name.native.err"
  echo "exit $?" >>"$work/$name.native.out"
  node "$node_game" "$@" --data-dir "$work/$name-node" >"$work/$name.node.out" 2>"$work/$name.node.err"
  echo "exit $?" >>"$work/$name.node.out"
}

compare() { # NAME FILTER
  local name="$1" filter="$2"
  if ! grep -q '"hash"\|"platformsLaid"\|"frames"' "$work/$name.native.out"; then
    echo "FAIL $name: the native build printed no dumps:"; head -5 "$work/$name.native.err"
    failures=$((failures + 1)); return
  fi
  if diff <($filter <"$work/$name.native.out") <($filter <"$work/$name.node.out") >"$work/$name.diff"; then
    echo "ok   $name: $(grep -c . "$work/$name.native.out") lines the same"
  else
    echo "FAIL $name: Node and native differ (< native, > node):"
    head -20 "$work/$name.diff"; head -5 "$work/$name.node.err"
    failures=$((failures + 1))
  fi
}

for script in "$here"/scripts/*.txt; do
  for seed in 1 7; do
    name="$(basename "$script" .txt)-seed$seed"
    run_both "$name" --headless --seed "$seed" --script "$script"
    compare "$name" cat
  done
done

without_process_figures() {
  python3 -c '
import json, sys
for line in sys.stdin:
    try:
        d = json.loads(line)
    except ValueError:
        print(line, end=""); continue
    if isinstance(d, dict):
        for k in [k for k in d if "rss" in k.lower() or k == "process"]:
            d.pop(k)
    print(json.dumps(d, sort_keys=True))'
}
run_both autoplay-seed3 --headless --autoplay --seconds 60 --seed 3
compare autoplay-seed3 without_process_figures

[ "$failures" -eq 0 ] || { echo "$failures comparison(s) failed"; exit 1; }
echo "Node and native agree"
