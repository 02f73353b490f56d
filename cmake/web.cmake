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
# The tuning loader reports a bad field by an exception.
add_compile_options(-sUSE_SDL=0 -fexceptions)
add_link_options(-fexceptions)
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

# The page: index.html with the wasm, its JavaScript and the preloaded data in out/.
function(tumblet_web_page target)
  set(font_dir /usr/share/fonts/truetype/dejavu)
  # app/game.hpp shows the JSON type, which the desktop finds in /usr/include.
  target_link_libraries(${target} PRIVATE nlohmann_json::nlohmann_json)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX ".html"
                                             RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/out")
  target_link_options(${target} PRIVATE
    -sUSE_SDL=0 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
    -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=0
    # The save's lock and its first read are awaited, and a script waits for the browser's
    # next animation frame between its frames.
    -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=262144
    "--js-library=${CMAKE_SOURCE_DIR}/web/library.js"
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=tumblet_sdl_audio_needs
    -sMINIFY_HTML=0 "--shell-file=${CMAKE_SOURCE_DIR}/web/shell.html"
    "--preload-file=${CMAKE_SOURCE_DIR}/data@/data"
    "--preload-file=${font_dir}/DejaVuSans-Bold.ttf@${font_dir}/DejaVuSans-Bold.ttf"
    "--preload-file=${font_dir}/DejaVuSans.ttf@${font_dir}/DejaVuSans.ttf")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/shell.html"
                                                             "${CMAKE_SOURCE_DIR}/web/library.js"
                                                             "${CMAKE_SOURCE_DIR}/data/tuning.json")
endfunction()
