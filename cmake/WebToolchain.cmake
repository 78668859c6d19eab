# The browser build's toolchain: Debian's emscripten with the project's own configuration and cache,
# written by scripts/web-toolchain under build/emscripten.
get_filename_component(AXE_EM_DIR "${CMAKE_CURRENT_LIST_DIR}/../build/emscripten" ABSOLUTE)
if(NOT EXISTS "${AXE_EM_DIR}/config")
  message(FATAL_ERROR "The web build needs its emscripten set-up: run scripts/build-web (or scripts/web-toolchain)")
endif()
# For the compiler checks at configure time; the build itself runs through the launchers set in
# cmake/Web.cmake, which carry the same environment.
set(ENV{EM_CONFIG} "${AXE_EM_DIR}/config")
set(ENV{NODE_PATH} "/usr/share/nodejs")
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
