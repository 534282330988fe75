# The browser build's programs:
#   index.html (+ .js, .wasm, .data): the game in a page, with its font packaged, its settings
#     served beside it (web/settings.js) and its saves in IndexedDB;
#   zelk-drift-headless.js: the headless game for Node, reading and writing the real files of
#     the machine it runs on (scripts, --data-dir), one file with its WebAssembly inside;
#   make-icons.js: the game's icon as PNGs (the same drawing as the desktop's), run under Node
#     by scripts/web/build.sh for the page's manifest and favicon.

set(zelk_web_dir "${CMAKE_SOURCE_DIR}/web")
# The font the settings name, packaged at the same path so the settings need no change.
set(ZELK_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH
    "Font packaged with the page, at the path the settings file names")

# Only the characters the game can show (Latin-1 and common punctuation): the whole font is most
# of the page's weight. Hinting is kept, as the text is drawn small.
find_program(ZELK_PYFTSUBSET pyftsubset REQUIRED)
set(zelk_page_font "${CMAKE_BINARY_DIR}/page-font/font.ttf")
add_custom_command(OUTPUT "${zelk_page_font}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/page-font"
  COMMAND "${ZELK_PYFTSUBSET}" "${ZELK_WEB_FONT}" --unicodes=U+0020-007E,U+00A0-00FF,U+2010-2027,U+20AC
          --drop-tables+=FFTM "--output-file=${zelk_page_font}"
  DEPENDS "${ZELK_WEB_FONT}" VERBATIM)
add_custom_target(zelk_page_font DEPENDS "${zelk_page_font}")

target_link_options(zelk-drift PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sEXIT_RUNTIME=0
  -sFORCE_FILESYSTEM=1
  -lidbfs.js
  # The page's state query (see src/app/BrowserLaunch.cpp) and what JavaScript calls it with.
  # The page's callbacks into the game (BrowserFrameLoop.cpp, PageServices.cpp).
  "-sEXPORTED_FUNCTIONS=[\"_main\",\"_zelk_page_dump\",\"_zelk_page_visibility\",\"_zelk_page_pause\",\"_zelk_page_share_ended\",\"_zelk_page_haptics\",\"_zelk_page_event_stamp\",\"_zelk_page_fetch_answered\",\"_malloc\",\"_free\"]"
  # The page hands a shared run's bytes in before main (web/page.js).
  "-sEXPORTED_RUNTIME_METHODS=[\"ccall\",\"FS\",\"addRunDependency\",\"removeRunDependency\"]"
  "SHELL:--pre-js ${zelk_web_dir}/saves.js"
  "SHELL:--pre-js ${zelk_web_dir}/settings.js"
  "SHELL:--shell-file ${zelk_web_dir}/shell.html"
  "SHELL:--preload-file ${zelk_page_font}@${ZELK_WEB_FONT}"
  # SDL's audio code calls the JavaScript functions listed there; the toolchain leaves them out
  # otherwise. A file, as their names start with '$', which the build tool and shell would take.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${zelk_web_dir}/sdl-library-functions.txt"
  -sMINIFY_HTML=0
  # Static constructors run at link time where they can (their results go into the data), and
  # the small allocator: both take bytes off the download, not time off the start.
  -sEVAL_CTORS -sMALLOC=emmalloc)
set_target_properties(zelk-drift PROPERTIES OUTPUT_NAME index SUFFIX ".html"
  LINK_DEPENDS "${zelk_web_dir}/saves.js;${zelk_web_dir}/settings.js;${zelk_web_dir}/shell.html;${zelk_web_dir}/sdl-library-functions.txt;${zelk_page_font}")
add_dependencies(zelk-drift zelk_page_font)

# The same app under Node, for the console (always --headless there: no page, no window).
add_executable(zelk-drift-headless src/app/main.cpp)
target_link_libraries(zelk-drift-headless PRIVATE zelk_app)
set_target_properties(zelk-drift-headless PROPERTIES LINK_DEPENDS "${zelk_web_dir}/node-env.js")
target_link_options(zelk-drift-headless PRIVATE
  -sENVIRONMENT=node
  -sNODERAWFS=1
  -sALLOW_MEMORY_GROWTH=1
  -sEXIT_RUNTIME=1
  "SHELL:--pre-js ${zelk_web_dir}/node-env.js"
  # Node's fetch cannot load a file: the WebAssembly goes inside the script.
  -sSINGLE_FILE=1)

# The icon drawn by the same code as the desktop's, for the page's manifest and favicon.
add_executable(make-icons-node ${CMAKE_SOURCE_DIR}/tools/make-icons.cpp
                               ${CMAKE_SOURCE_DIR}/src/frontend/sdl/system/AppIcon.cpp)
target_include_directories(make-icons-node PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_include_directories(make-icons-node SYSTEM PRIVATE ${STB_INCLUDE_DIR})
set_target_properties(make-icons-node PROPERTIES OUTPUT_NAME make-icons)
target_link_options(make-icons-node PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
                    -sSINGLE_FILE=1)
