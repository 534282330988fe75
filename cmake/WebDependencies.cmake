# The browser build's libraries, under the names the native build finds them by, so that the
# rest of the build is the same for both. ZELK_WEB_DEPS is the prefix that
# scripts/web/build-deps.sh made (SDL2, SDL2_ttf, freetype, SQLite, libsodium, all
# built with emscripten); the header-only libraries come from the Debian packages, through a
# folder of links to them alone, as the host's /usr/include must not be searched.

if(NOT ZELK_WEB_DEPS OR NOT EXISTS "${ZELK_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "ZELK_WEB_DEPS must name the folder scripts/web/build-deps.sh printed")
endif()

set(zelk_host_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${zelk_host_headers}")
foreach(header toml++ nlohmann fast_float fmt glm stb)
  if(NOT EXISTS "/usr/include/${header}")
    message(FATAL_ERROR "/usr/include/${header} is missing: run scripts/install-deps.sh")
  endif()
  file(CREATE_LINK "/usr/include/${header}" "${zelk_host_headers}/${header}" SYMBOLIC)
endforeach()

function(zelk_web_interface name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
endfunction()

include_directories(SYSTEM "${zelk_host_headers}")
# The window looks for stb_image_write.h; the host's folder is outside the toolchain's search.
set(STB_INCLUDE_DIR "${zelk_host_headers}/stb" CACHE PATH "stb headers" FORCE)

zelk_web_interface(PkgConfig::SQLITE3)
target_include_directories(PkgConfig::SQLITE3 INTERFACE "${ZELK_WEB_DEPS}/include")
target_link_libraries(PkgConfig::SQLITE3 INTERFACE "${ZELK_WEB_DEPS}/lib/libsqlite3.a")

zelk_web_interface(PkgConfig::SODIUM)
target_include_directories(PkgConfig::SODIUM INTERFACE "${ZELK_WEB_DEPS}/include")
target_link_libraries(PkgConfig::SODIUM INTERFACE "${ZELK_WEB_DEPS}/lib/libsodium.a")

# toml++ as a header-only library here (the Debian package's shared library is for the host).
zelk_web_interface(tomlplusplus::tomlplusplus)
target_compile_definitions(tomlplusplus::tomlplusplus INTERFACE TOML_HEADER_ONLY=1)

zelk_web_interface(nlohmann_json::nlohmann_json)

# No threads in the page: nothing to link.
zelk_web_interface(Threads::Threads)

zelk_web_interface(PkgConfig::SDL2)
target_include_directories(PkgConfig::SDL2 INTERFACE "${ZELK_WEB_DEPS}/include/SDL2")
target_link_libraries(PkgConfig::SDL2 INTERFACE "${ZELK_WEB_DEPS}/lib/libSDL2_ttf.a"
  "${ZELK_WEB_DEPS}/lib/libfreetype.a" "${ZELK_WEB_DEPS}/lib/libSDL2.a")

# WebGL 2 is OpenGL ES 3.0; emscripten brings the headers and the library.
zelk_web_interface(PkgConfig::GLES)
target_link_options(PkgConfig::GLES INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

# The toolchain's link step runs its JavaScript tools with the system Node, which finds Debian's
# acorn only through NODE_PATH: set here too, so the build tree rebuilds without scripts/web.
set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")

# The game reports bad input by throwing; the browser build must catch as the native one does.
add_compile_options(-fexceptions)
# Its coroutines are the experimental ones (src/compat/Coroutine.h), which clang 14 flags.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
