# The browser build (emscripten): the libraries come from the prefix tools/web-deps builds from
# Debian's source packages, under the same target names the desktop build finds with pkg-config
# and CMake. They are linked by path: a bare -lSDL2_mixer would quietly switch on emscripten's
# own port of it, which cannot be fetched here.

if(NOT TUMBLET_WEB_DEPS OR NOT EXISTS "${TUMBLET_WEB_DEPS}/.complete")
  message(FATAL_ERROR "TUMBLET_WEB_DEPS must name the prefix tools/web-deps built")
endif()
set(deps "${TUMBLET_WEB_DEPS}")

# libc++ 13 has only <experimental/coroutine>; web/compat forwards <coroutine> to it.
# Clang 14 then finds the coroutine traits in std::experimental, and says that this goes away in
# clang 15, whose libc++ has <coroutine> itself.
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/web/compat")
add_compile_options(-Wno-deprecated-experimental-coroutine)
# The tuning loader reports a bad field by an exception: the browser's own (WebAssembly
# exceptions), which cost nothing until one is thrown, where emscripten's older kind sends every
# call that might throw through JavaScript (a larger and slower page).
add_compile_options(-sUSE_SDL=0 -fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# The download is mostly the wasm: the smallest code (-Oz) optimised across the game's own files
# (LTO), only the browser's own runtime (no Node or worker paths), the small allocator.
# TUMBLET_WEB_OPT names another level to measure against it.
if(NOT TUMBLET_WEB_OPT)
  set(TUMBLET_WEB_OPT -Oz)
endif()
set(CMAKE_CXX_FLAGS_MINSIZEREL "${TUMBLET_WEB_OPT} -DNDEBUG")
set(CMAKE_C_FLAGS_MINSIZEREL "${TUMBLET_WEB_OPT} -DNDEBUG")
add_compile_options(-flto)
add_link_options(-flto)
# The game's files in the page's own file system.
set(TUMBLET_DATA_DIR "/data")

function(tumblet_web_import name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(lib ${ARGN})
    list(APPEND libs "${deps}/lib/${lib}")
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${deps}/include"
                                           INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()

tumblet_web_import(PkgConfig::SDL2 libSDL2_ttf.a libSDL2_mixer.a libSDL2_image.a libfreetype.a
                   libSDL2.a)
set_property(TARGET PkgConfig::SDL2 APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES
                                                    "${deps}/include/SDL2")
tumblet_web_import(box2d::box2d libbox2d.a)
tumblet_web_import(SQLite::SQLite3 libsqlite3.a)
tumblet_web_import(nlohmann_json::nlohmann_json)

# The two DejaVu fonts cut down to the characters the game can show (Latin-1, the dashes,
# quotes and arrows, the replacement mark), with Debian's fonttools: a fraction of their size.
# Their hinting goes too (half of what is left): the text is drawn at one drawing pixel per
# logical pixel and smoothed, where hinting adds nothing one can see.
find_program(TUMBLET_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
set(TUMBLET_WEB_FONT_DIR /usr/share/fonts/truetype/dejavu)
set(TUMBLET_WEB_FONTS)
foreach(font DejaVuSans-Bold.ttf DejaVuSans.ttf)
  set(subset "${CMAKE_BINARY_DIR}/fonts/${font}")
  add_custom_command(OUTPUT "${subset}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/fonts"
    COMMAND "${TUMBLET_PYTHON3}" -m fontTools.subset "${TUMBLET_WEB_FONT_DIR}/${font}"
            "--unicodes=U+0020-007E,U+00A0-00FF,U+2010-2027,U+2030-203A,U+2190-2193,U+20AC,U+FFFD"
            --layout-features=* --no-hinting "--output-file=${subset}"
    DEPENDS "${TUMBLET_WEB_FONT_DIR}/${font}"
    COMMENT "Subsetting ${font}")
  list(APPEND TUMBLET_WEB_FONTS "${subset}")
endforeach()
add_custom_target(tumblet_web_fonts DEPENDS ${TUMBLET_WEB_FONTS})

function(tumblet_web_fonts_for target)
  add_dependencies(${target} tumblet_web_fonts)
  set(dir "${TUMBLET_WEB_FONT_DIR}")
  target_link_options(${target} PRIVATE
    "--preload-file=${CMAKE_BINARY_DIR}/fonts/DejaVuSans-Bold.ttf@${dir}/DejaVuSans-Bold.ttf"
    "--preload-file=${CMAKE_BINARY_DIR}/fonts/DejaVuSans.ttf@${dir}/DejaVuSans.ttf")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${TUMBLET_WEB_FONTS})
endfunction()

set(tumblet_web_common_links -sUSE_SDL=0 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sTOTAL_STACK=1048576 -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0 -sMINIFY_HTML=0
    -sENVIRONMENT=web -sMALLOC=emmalloc -sTEXTDECODER=2
    "--js-library=${CMAKE_SOURCE_DIR}/web/library.js"
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=tumblet_sdl_audio_needs)

# Node comes with emscripten; it writes the brotli copies.
find_program(TUMBLET_NODE node REQUIRED)

# The page: index.html with the wasm, its JavaScript and the preloaded data in out/, the web app
# manifest, the icons (drawn by the game's art, TUMBLET_WEB_ICONS), the service worker, and a
# gzipped and a brotli copy of each big file for servers that send them precompressed.
function(tumblet_web_page target)
  # app/game.hpp shows the JSON type, which the desktop finds in /usr/include.
  target_link_libraries(${target} PRIVATE nlohmann_json::nlohmann_json)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX ".html"
                                             RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/out")
  # Nothing in the page waits: the save loads and a script plays across the browser's frames.
  # WebGL's extensions are left off: SDL's renderer uses none, and switching on every one the
  # browser has took two waits for the browser each, a third of making the window.
  target_link_options(${target} PRIVATE ${tumblet_web_common_links} -lidbfs.js
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
    "--shell-file=${CMAKE_SOURCE_DIR}/web/shell.html"
    "--preload-file=${CMAKE_SOURCE_DIR}/data@/data")
  tumblet_web_fonts_for(${target})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/shell.html"
                                                             "${CMAKE_SOURCE_DIR}/web/library.js"
                                                             "${CMAKE_SOURCE_DIR}/data/tuning.json")
  if(NOT TUMBLET_WEB_ICONS OR NOT EXISTS "${TUMBLET_WEB_ICONS}/192x192/apps/tumblet.png")
    message(FATAL_ERROR "TUMBLET_WEB_ICONS must name the folder tumblet_icons drew 192 and 512 in")
  endif()
  set(out "${CMAKE_BINARY_DIR}/out")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DOUT=${out}" "-DSOURCE=${CMAKE_SOURCE_DIR}"
            "-DICONS=${TUMBLET_WEB_ICONS}" -P "${CMAKE_SOURCE_DIR}/cmake/web_finish.cmake"
    COMMAND gzip -9 -n -k -f "${out}/index.html" "${out}/index.js" "${out}/index.wasm"
            "${out}/index.data" "${out}/service-worker.js"
    COMMAND "${TUMBLET_NODE}" "${CMAKE_SOURCE_DIR}/tools/web-compress.mjs" "${out}/index.html"
            "${out}/index.js" "${out}/index.wasm" "${out}/index.data" "${out}/service-worker.js"
    COMMENT "The page's manifest, icons, service worker and its gzipped and brotli copies"
    VERBATIM)
endfunction()

# The yardstick for the page's start: SDL with a window and renderer, SDL_ttf with the same
# fonts, SDL_mixer, one frame with one label: out/bare.html.
function(tumblet_web_bare target)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME bare SUFFIX ".html"
                                             RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/out")
  target_link_options(${target} PRIVATE ${tumblet_web_common_links})
  tumblet_web_fonts_for(${target})
  set(out "${CMAKE_BINARY_DIR}/out")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND gzip -9 -n -k -f "${out}/bare.html" "${out}/bare.js" "${out}/bare.wasm"
            "${out}/bare.data"
    VERBATIM)
endfunction()
