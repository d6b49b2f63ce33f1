# The browser build (emcmake cmake): the same layers and the desktop front end, compiled by
# emscripten against the C libraries scripts/web-deps builds, plus src/platform/web (the
# page's entry point, fetch for HTTP). Configure with
#   emcmake cmake -S . -B build-web -DLUAGAME_WEB_DEPS=<prefix> -DLUAGAME_NATIVE_BUILD=build
# The packaged content comes from the native build (its pack-content tool made it).

set(LUAGAME_WEB_DEPS "" CACHE PATH "The prefix scripts/web-deps built (scripts/web-deps --print-prefix)")
set(LUAGAME_NATIVE_BUILD "${CMAKE_SOURCE_DIR}/build" CACHE PATH
  "The native build folder whose StreamingAssets are packed into the page's data")
if(NOT EXISTS "${LUAGAME_WEB_DEPS}/luagame-web-deps.cmake")
  message(FATAL_ERROR "LUAGAME_WEB_DEPS (${LUAGAME_WEB_DEPS}) holds no luagame-web-deps.cmake: "
    "run scripts/web-deps and pass -DLUAGAME_WEB_DEPS=$(scripts/web-deps --print-prefix)")
endif()
include("${LUAGAME_WEB_DEPS}/luagame-web-deps.cmake")

# The toolchain's libc++ 13 names coroutines std::experimental: a header of ours maps them.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/src/platform/web/compat)
# The exception model is the one the libraries were built with (native WebAssembly
# exceptions: Chromium 95+, Firefox 100+, Safari 15.2+).
add_compile_options(${LUAGAME_WEB_DEPS_COMPILE_OPTIONS})
# Coroutines that hand over to their successor (symmetric transfer) need WebAssembly tail
# calls: Chromium 112+, Firefox 121+, Safari 18.2+.
add_compile_options(-mtail-call)
# The web-deps Lua is compiled as C++: lua_error throws a pointer, which bindings pass on.
add_compile_definitions(LUAGAME_LUA_THROWS_POINTERS)
add_link_options(-mtail-call)
# clang 14 on the mapped coroutines: a deprecation note, and a coroutine that starts its
# successor taken for endless recursion. Fields only the native back ends use are unused.
add_compile_options(-Wno-deprecated-experimental-coroutine -Wno-infinite-recursion
  -Wno-unused-private-field)
add_link_options(${LUAGAME_WEB_DEPS_LINK_OPTIONS})

file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS src/engine/*.cpp)
# libcurl has no browser form: the page's fetch does HTTP.
list(FILTER ENGINE_SOURCES EXCLUDE REGEX "src/engine/net/(CurlTransfer|HttpClient|FileDownloader)\\.cpp$")
list(APPEND ENGINE_SOURCES ${CMAKE_SOURCE_DIR}/src/platform/web/FetchHttpClient.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/web/FetchFileDownloader.cpp)
add_library(luagame_engine STATIC ${ENGINE_SOURCES})
target_include_directories(luagame_engine PUBLIC src)
target_link_libraries(luagame_engine PUBLIC luagame_web_deps)

file(GLOB_RECURSE LUAHOST_SOURCES CONFIGURE_DEPENDS src/luahost/*.cpp)
add_library(luagame_luahost STATIC ${LUAHOST_SOURCES})
target_link_libraries(luagame_luahost PUBLIC luagame_engine)

set(HOST_DIRS base app content script util resources ui audio combat services)
set(HOST_SOURCES)
foreach(dir ${HOST_DIRS})
  file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS src/${dir}/*.cpp)
  list(APPEND HOST_SOURCES ${dir_sources})
endforeach()
list(FILTER HOST_SOURCES EXCLUDE REGEX "/android/")
add_library(luagame_host STATIC ${HOST_SOURCES})
target_link_libraries(luagame_host PUBLIC luagame_luahost)

# The desktop front end draws the same way into the page's canvas (SDL's WebGL renderer).
file(GLOB_RECURSE DESKTOP_SOURCES CONFIGURE_DEPENDS src/platform/desktop/*.cpp)
# The page links the window library in: nothing to load beside the binary.
list(REMOVE_ITEM DESKTOP_SOURCES ${CMAKE_SOURCE_DIR}/src/platform/desktop/main.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/desktop/WindowLibraryLoader.cpp)
add_library(luagame_desktop STATIC ${DESKTOP_SOURCES})
target_link_libraries(luagame_desktop PUBLIC luagame_host)

file(GLOB_RECURSE AUTOPLAY_SOURCES CONFIGURE_DEPENDS src/autoplay/*.cpp)
add_library(luagame_autoplay STATIC ${AUTOPLAY_SOURCES})
target_link_libraries(luagame_autoplay PUBLIC luagame_host)

set(WEB_DIR ${CMAKE_SOURCE_DIR}/src/platform/web)
add_executable(luagame ${WEB_DIR}/main.cpp ${WEB_DIR}/WebHost.cpp ${WEB_DIR}/WebSystem.cpp)
set_target_properties(luagame PROPERTIES SUFFIX ".js")
# Debian's emscripten runs its JS optimiser under Node, which finds Debian's acorn only here.
set_property(TARGET luagame PROPERTY RULE_LAUNCH_LINK "env NODE_PATH=/usr/share/nodejs")
target_link_libraries(luagame PRIVATE luagame_desktop luagame_autoplay)

# What the page preloads into the virtual file system at start: the packed content, the
# settings and the font. One packed file compresses as a whole and is one request.
set(WEB_FONT /usr/share/fonts/truetype/wqy/wqy-microhei.ttc)
set(PACKED ${LUAGAME_NATIVE_BUILD}/StreamingAssets)
if(NOT EXISTS ${PACKED}/files.txt)
  message(FATAL_ERROR "${PACKED} holds no packed content: build the native version first (scripts/setup)")
endif()
if(NOT EXISTS ${WEB_FONT})
  message(FATAL_ERROR "${WEB_FONT} is missing: apt-get install fonts-wqy-microhei")
endif()
file(GLOB_RECURSE PACKED_FILES CONFIGURE_DEPENDS ${PACKED}/*)
target_link_options(luagame PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sFETCH=1
  -sEXIT_RUNTIME=0
  -sMAX_WEBGL_VERSION=2
  -sENVIRONMENT=web
  -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=['ccall']"
  -lidbfs.js
  "SHELL:--pre-js ${WEB_DIR}/pre.js"
  "SHELL:--preload-file ${PACKED}@/StreamingAssets"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/config/settings.json@/config/settings.json"
  "SHELL:--preload-file ${WEB_FONT}@${WEB_FONT}")
set_property(TARGET luagame APPEND PROPERTY LINK_DEPENDS ${WEB_DIR}/pre.js ${PACKED_FILES})

# The page and its compressed copies, as the server sends them.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# (Copied at configure time: an edit of the page re-runs CMake, even when nothing relinks.)
configure_file(${WEB_DIR}/index.html ${CMAKE_BINARY_DIR}/index.html COPYONLY)
add_custom_target(web_page ALL
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/serve-web --compress ${CMAKE_BINARY_DIR}
  DEPENDS luagame ${CMAKE_BINARY_DIR}/index.html
  VERBATIM)
add_custom_command(TARGET luagame POST_BUILD
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/serve-web --compress ${CMAKE_BINARY_DIR}
  VERBATIM)

# The browser tests (label web): node drives headless Chromium against the served build.
enable_testing()
file(GLOB WEB_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/web/*.test.js)
foreach(web_test ${WEB_TESTS})
  get_filename_component(name ${web_test} NAME_WE)
  add_test(NAME Web.${name} COMMAND node --test ${web_test}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/web)
  set_tests_properties(Web.${name} PROPERTIES LABELS web TIMEOUT 600
    ENVIRONMENT "LUAGAME_WEB_BUILD=${CMAKE_BINARY_DIR};LUAGAME_NATIVE_BINARY=${LUAGAME_NATIVE_BUILD}/luagame")
endforeach()
