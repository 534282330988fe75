#!/usr/bin/env bash
# Builds the browser build's libraries (SDL2, freetype, SDL2_ttf, SQLite, libsodium)
# from their Debian source packages with emscripten, into a cache folder outside the clone keyed
# by the source versions, the compiler's version and this script. Prints that folder (the
# prefix with include/ and lib/) on its last line. A folder already built is used as it is.
#
# The source versions are those of the native -dev packages installed on this machine, so the
# browser build and the native build use the same library versions. apt gets its source entries
# from a private list made from the system's Debian entries; the system's lists are not touched.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=env.sh
. "$here/env.sh"

jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Source package and version behind each native -dev package.
dev_packages=(libsdl2-dev libfreetype-dev libsdl2-ttf-dev libsqlite3-dev libsodium-dev)
declare -A version
for dev in "${dev_packages[@]}"; do
  line="$(dpkg-query -W -f='${source:Package} ${source:Version}' "$dev" 2>/dev/null || true)"
  if [ -z "$line" ]; then
    echo "build-deps: $dev is not installed; run scripts/install-deps.sh first" >&2
    exit 1
  fi
  version[${line%% *}]="${line#* }"
done
sources=(libsdl2 freetype libsdl2-ttf sqlite3 libsodium)

# Bump when a change below gives different libraries from the same sources.
recipe=3
key_text="$(for s in "${sources[@]}"; do echo "$s=${version[$s]}"; done
  emcc --version 2>/dev/null | head -1
  echo "recipe $recipe")"
key="$(echo "$key_text" | sha256sum | cut -c1-16)"
# No cache to be had (a read-only home): build into the clone's build folder instead.
if ! mkdir -p "$web_cache_root" 2>/dev/null || [ ! -w "$web_cache_root" ]; then
  web_cache_root="$(cd "$here/../.." && pwd)/build/web-deps"
  echo "build-deps: no writable cache folder; building into $web_cache_root" >&2
  mkdir -p "$web_cache_root"
fi
prefix="$web_cache_root/$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/zelk-web-deps.XXXXXX")"
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix.partial"
mkdir -p "$prefix.partial"
stage="$prefix.partial"
echo "build-deps: building into $prefix" >&2

# --- fetch the sources -------------------------------------------------------------------------
apt_dir="$work/apt"
mkdir -p "$apt_dir/lists/partial"
codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
# Source entries for each Debian suite the system lists (one-line and deb822 forms).
python3 - "$codename" "$apt_dir/sources.list" <<'PY'
import glob, re, sys
codename, out = sys.argv[1], sys.argv[2]
suite_ok = re.compile(r"^%s(-updates|-security)?$" % re.escape(codename))
entries = []
def add(options, uri, suite, comps):
    if suite_ok.match(suite) and "main" in comps:
        entries.append("deb-src %s%s %s main" % (options, uri, suite))
for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        lines = open(path).read().splitlines()
    except OSError:
        continue
    for line in lines:
        line = line.split("#", 1)[0].strip()
        m = re.match(r"^deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s+(.*)$", line)
        if m:
            add(m.group(1) or "", m.group(2), m.group(3), m.group(4).split())
for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    for stanza in re.split(r"\n\s*\n", open(path).read()):
        fields = {}
        for line in stanza.splitlines():
            if line.startswith("#") or ":" not in line:
                continue
            k, v = line.split(":", 1)
            fields[k.strip().lower()] = v.strip()
        if "deb" not in fields.get("types", "").split():
            continue
        options = "[signed-by=%s] " % fields["signed-by"] if "signed-by" in fields else ""
        for uri in fields.get("uris", "").split():
            for suite in fields.get("suites", "").split():
                add(options, uri, suite, fields.get("components", "").split())
if not entries:
    sys.exit("build-deps: no Debian entries for %s in the system's apt sources" % codename)
open(out, "w").write("\n".join(dict.fromkeys(entries)) + "\n")
PY
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=-"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=")
# The private folders are this user's: apt's download user could not write them.
[ "$(id -u)" -eq 0 ] && apt_opts+=(-o "APT::Sandbox::User=root")
apt-get "${apt_opts[@]}" -qq update >&2
mkdir -p "$work/src"
for s in "${sources[@]}"; do
  (cd "$work/src" && apt-get "${apt_opts[@]}" -qq source --only-source "$s=${version[$s]}" >&2)
done
srcdir() { find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -1; }

cmake_lib() { # name source-dir cmake-options...
  local name="$1" dir="$2"
  shift 2
  emcmake cmake -S "$dir" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_PREFIX_PATH="$stage" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="-Oz" "$@" >"$work/$name-configure.log" 2>&1 ||
    { tail -n 40 "$work/$name-configure.log" >&2; exit 1; }
  cmake --build "$work/build-$name" -j "$jobs" >"$work/$name-build.log" 2>&1 ||
    { tail -n 40 "$work/$name-build.log" >&2; exit 1; }
  cmake --install "$work/build-$name" >/dev/null
  echo "build-deps: $name done" >&2
}

# --- build ------------------------------------------------------------------------------------
build_sdl2() {
  cmake_lib sdl2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
}

# FreeType: only the modules a TrueType font needs (its driver and tables, the hinter, the
# renderers); the other font formats' drivers are linked in through the default module list
# otherwise, unused, as about a tenth of the page's WebAssembly.
freetype_modules='autofit_module_class|tt_driver_class|sfnt_module_class|ft_smooth_renderer_class|ft_raster1_renderer_class'
build_freetype() {
  local ft_src modules
  ft_src="$(srcdir freetype)"
  modules="$ft_src/include/freetype/config/ftmodule.h"
  grep -E "\b($freetype_modules)\b" "$modules" >"$work/ftmodule.h"
  if [ "$(wc -l <"$work/ftmodule.h")" -ne 5 ]; then
    echo "build-deps: FreeType's module list has changed; check freetype_modules" >&2
    exit 1
  fi
  cp "$work/ftmodule.h" "$modules"
  cmake_lib freetype "$ft_src" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_sdl2_ttf() {
  cmake_lib sdl2-ttf "$(srcdir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2TTF_SAMPLES=OFF -DSDL2_DIR="$stage/lib/cmake/SDL2" \
    -DFREETYPE_LIBRARY="$stage/lib/libfreetype.a" -DFREETYPE_INCLUDE_DIRS="$stage/include/freetype2"
}

# SQLite: the amalgamation, made from the source tree with its own native tools, then one file
# compiled with emcc. One page owns its database: exclusive locking lets the WAL journal keep its
# index in memory, as the browser has no shared memory mapping. Left out: what the saves never
# use (JSON functions, UTF-16 text, shared cache, progress callbacks, column declared types,
# deprecated calls, loadable extensions).
build_sqlite() {
  local sqlite_src
  sqlite_src="$(srcdir sqlite3)"
  mkdir -p "$work/build-sqlite"
  (cd "$work/build-sqlite" && "$sqlite_src/configure" --disable-tcl >/dev/null 2>&1 &&
    make -j "$jobs" sqlite3.c >"$work/sqlite-build.log" 2>&1) ||
    { tail -n 40 "$work/sqlite-build.log" >&2; exit 1; }
  emcc -Oz -c "$work/build-sqlite/sqlite3.c" -o "$work/build-sqlite/sqlite3.o" \
    -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_DEPRECATED \
    -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DQS=0 -DSQLITE_DEFAULT_LOCKING_MODE=1 \
    -DSQLITE_OMIT_JSON -DSQLITE_OMIT_UTF16 -DSQLITE_OMIT_SHARED_CACHE \
    -DSQLITE_OMIT_PROGRESS_CALLBACK -DSQLITE_OMIT_DECLTYPE -DSQLITE_OMIT_COMPLETE \
    -DSQLITE_OMIT_GET_TABLE -DSQLITE_OMIT_TCL_VARIABLE -DSQLITE_LIKE_DOESNT_MATCH_BLOBS
  emar rcs "$stage/lib/libsqlite3.a" "$work/build-sqlite/sqlite3.o"
  cp "$work/build-sqlite/sqlite3.h" "$work/build-sqlite/sqlite3ext.h" "$stage/include/"
  echo "build-deps: sqlite done" >&2
}

# libsodium: only the primitives the saves use (minimal build), portable C.
build_sodium() {
  local sodium_src
  sodium_src="$(srcdir libsodium)"
  # The Debian source has no generated configure script.
  (cd "$sodium_src" && autoreconf -fi >"$work/sodium-autoreconf.log" 2>&1 &&
    emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$stage" \
    --enable-minimal --disable-asm --disable-ssp --without-pthreads --disable-shared \
    CFLAGS="-Oz" >"$work/sodium-configure.log" 2>&1 &&
    emmake make -j "$jobs" install >"$work/sodium-build.log" 2>&1) ||
    { tail -n 40 "$work"/sodium-*.log >&2; exit 1; }
  echo "build-deps: libsodium done" >&2
}

# Each configure step runs the compiler (and its linker, through Node) hundreds of times: the
# libraries that need nothing else build side by side, then SDL2_ttf on them.
mkdir -p "$stage/include" "$stage/lib"
pids=()
for step in build_sdl2 build_freetype build_sqlite build_sodium; do
  "$step" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || exit 1; done
build_sdl2_ttf

echo "$key_text" >"$stage/VERSIONS"
touch "$stage/.complete"
rm -rf "$prefix"
mv "$stage" "$prefix"
echo "$prefix"
