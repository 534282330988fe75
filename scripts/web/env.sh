# Sourced by the web build scripts: the emscripten environment and the cache folder.
# Debian's emscripten runs its JavaScript tools with the system Node, which finds the packaged
# acorn only through NODE_PATH.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
# The package's cache holds the prebuilt system libraries and is frozen; an empty value leaves
# the setting to the package (any value, even 0, would count as set).
unset EM_FROZEN_CACHE

web_cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/zelk-drift/web-deps"
