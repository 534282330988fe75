#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and plays with (the install test
# validates the desktop entry and AppStream record with desktop-file-utils and appstream), those
# that bench/perf_report.sh needs (python3 reads the benchmark results), and sox, which measures
# the sound the game plays (bench/README.md), and openbox, xdotool and x11-utils, with which a test
# checks the window on a small screen under a window manager; man-db checks the manual pages;
# strace, which the save-fault tests use to fail or kill the game at a chosen system call.
# Only what is missing is installed; nothing is downloaded from anywhere else.
# Arguments name more packages to install with them (the web build's scripts pass theirs).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git clang clang-format libclang-rt-14-dev
  libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core
  libgles-dev libegl-dev libgl1-mesa-dri
  libsqlite3-dev libsodium-dev libtomlplusplus-dev nlohmann-json3-dev libstb-dev libglm-dev
  libfast-float-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev libboost-dev libssl-dev openssl libpq-dev postgresql util-linux iproute2
  xvfb xauth python3 sox openbox xdotool x11-utils man-db strace
  desktop-file-utils appstream
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  runner=()
elif command -v sudo >/dev/null 2>&1; then
  runner=(sudo)
else
  echo "These Debian packages are missing and this user cannot install them (not root, no sudo):" >&2
  echo "  ${missing[*]}" >&2
  echo "Install them with: apt-get install ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if ! "${runner[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
  "${runner[@]}" apt-get update
  "${runner[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
