# The browser build (preset "web"): the libraries the desktop takes from Debian are compiled from
# pinned upstream sources (SDL2 with only the parts the game calls, see below), and the program is
# linked as axeoar.js + axeoar.wasm + axeoar.data (the data folder) for the page in web/.
include(FetchContent)

# Code for the browser is made small (-Oz, optimised across the whole program at link time: a
# quarter smaller than -O3, and the game's own work per frame stays a few milliseconds), with the
# browsers' own exception handling (-fwasm-exceptions: smaller and faster than exceptions through
# JavaScript). Whatever the build type says.
set(AXE_WEB_OPT -Oz -flto)
add_compile_options(${AXE_WEB_OPT})
add_link_options(${AXE_WEB_OPT})

# Where the pinned archives live: AXE_DEPS_DIR, or a shared/deps folder beside the project's folder or
# beside one of its parents. A clone of a checkout on the same machine (as CI's fresh clone) also
# looks beside the checkout it was cloned from and its parents. Without one, the same upstream commits
# are fetched.
set(AXE_DEPS_DIR "$ENV{AXE_DEPS_DIR}" CACHE PATH "Folder of the pinned source archives (shared/deps)")
if(NOT AXE_DEPS_DIR)
  set(axe_deps_roots "${CMAKE_SOURCE_DIR}")
  find_program(AXE_GIT git)
  if(AXE_GIT)
    execute_process(COMMAND "${AXE_GIT}" -C "${CMAKE_SOURCE_DIR}" config --get remote.origin.url
                    OUTPUT_VARIABLE axe_origin OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REGEX REPLACE "^file://" "" axe_origin "${axe_origin}")
    if(axe_origin MATCHES "^/" AND IS_DIRECTORY "${axe_origin}")
      list(APPEND axe_deps_roots "${axe_origin}")
    endif()
  endif()
  foreach(root ${axe_deps_roots})
    get_filename_component(dir "${root}" ABSOLUTE)
    while(NOT AXE_DEPS_DIR)
      get_filename_component(parent "${dir}" DIRECTORY)
      if(EXISTS "${parent}/shared/deps/README.md")
        set(AXE_DEPS_DIR "${parent}/shared/deps" CACHE PATH "Folder of the pinned source archives (shared/deps)" FORCE)
      endif()
      if(parent STREQUAL dir)
        break()
      endif()
      set(dir "${parent}")
    endwhile()
  endforeach()
endif()

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Sets <name>_SOURCE_DIR to the sources of one pinned library: the archive from AXE_DEPS_DIR (its
# checksum checked), or else the same commit from upstream.
function(axe_pinned_source name archive sha256 repository commit subdir)
  set(dest "${CMAKE_BINARY_DIR}/_deps/${name}")
  if(AXE_DEPS_DIR AND EXISTS "${AXE_DEPS_DIR}/${archive}")
    execute_process(COMMAND ${Python3_EXECUTABLE} "${CMAKE_SOURCE_DIR}/cmake/extract-pinned.py"
                            "${AXE_DEPS_DIR}/${archive}" ${sha256} "${dest}"
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${archive} from ${AXE_DEPS_DIR} cannot be used")
    endif()
    set(${name}_SOURCE_DIR "${dest}/${subdir}" PARENT_SCOPE)
  else()
    message(STATUS "${archive} is not at hand: fetching ${repository} at ${commit}")
    FetchContent_Declare(${name} GIT_REPOSITORY ${repository} GIT_TAG ${commit}
                         SOURCE_DIR "${dest}/${subdir}")
    FetchContent_GetProperties(${name})
    if(NOT ${name}_POPULATED)
      FetchContent_Populate(${name})
    endif()
    set(${name}_SOURCE_DIR "${dest}/${subdir}" PARENT_SCOPE)
  endif()
endfunction()

axe_pinned_source(bullet bullet3-3.24-core.tar.gz
  cd270d09aa0e7d53f785f6a4e75add9a940e4fb86eac94144656b519d62ce665
  https://github.com/bulletphysics/bullet3.git 7dee3436e747958e7088dfdcea0e4ae031ce619e bullet3-3.24)
axe_pinned_source(recast recastnavigation-e75adf8-core.tar.gz
  53aaca940f67603bca40d1a8ba5745a89ef1fac25afb123e2b2afb5a64fd74af
  https://github.com/recastnavigation/recastnavigation.git e75adf86f91eb3082220085e42dda62679f9a3ea
  recastnavigation-e75adf8)
axe_pinned_source(sdl2 SDL2-release-2.0.20-web.tar.gz
  88004c9232dad30fa7e6719785844d862bd9ce149be0f2a19f7b3798cefbd175
  https://github.com/libsdl-org/SDL.git b424665e0899769b200231ba943353a5fee1b6b6 SDL2-release-2.0.20)

# Every compile and link runs with the project's emscripten set-up.
set(AXE_EM_ENV ${CMAKE_COMMAND} -E env "EM_CONFIG=${AXE_EM_DIR}/config" "NODE_PATH=/usr/share/nodejs")
set(CMAKE_C_COMPILER_LAUNCHER ${AXE_EM_ENV})
set(CMAKE_CXX_COMPILER_LAUNCHER ${AXE_EM_ENV})
set(CMAKE_C_LINKER_LAUNCHER ${AXE_EM_ENV})
set(CMAKE_CXX_LINKER_LAUNCHER ${AXE_EM_ENV})

# SDL2 from the pinned sources, the files emscripten's own SDL2 port builds less what the game never
# calls in a browser: the 2D renderers (software, GLES2 and the blending, drawing, pixel conversion
# and blitting under them: half a megabyte of code), audio (the game plays through OpenAL on Web
# Audio), joysticks, haptics and sensors. Only the window, its WebGL context, events and timers are
# left.
set(AXE_SDL_SOURCES
  SDL.c SDL_assert.c SDL_dataqueue.c SDL_error.c SDL_hints.c SDL_log.c atomic/SDL_atomic.c
  atomic/SDL_spinlock.c cpuinfo/SDL_cpuinfo.c dynapi/SDL_dynapi.c events/SDL_clipboardevents.c
  events/SDL_displayevents.c events/SDL_dropevents.c events/SDL_events.c events/SDL_gesture.c
  events/SDL_keyboard.c events/SDL_mouse.c events/SDL_quit.c events/SDL_touch.c events/SDL_windowevents.c
  file/SDL_rwops.c render/SDL_render.c render/SDL_yuv_sw.c
  stdlib/SDL_crc32.c stdlib/SDL_getenv.c stdlib/SDL_iconv.c stdlib/SDL_malloc.c stdlib/SDL_qsort.c
  stdlib/SDL_stdlib.c stdlib/SDL_string.c stdlib/SDL_strtokr.c thread/SDL_thread.c timer/SDL_timer.c
  video/SDL_RLEaccel.c video/SDL_blit.c video/SDL_blit_0.c video/SDL_blit_1.c video/SDL_blit_A.c
  video/SDL_blit_N.c video/SDL_blit_auto.c video/SDL_blit_copy.c video/SDL_blit_slow.c
  video/SDL_bmp.c video/SDL_clipboard.c video/SDL_egl.c video/SDL_fillrect.c video/SDL_pixels.c
  video/SDL_rect.c video/SDL_shape.c video/SDL_stretch.c video/SDL_surface.c video/SDL_video.c
  video/SDL_yuv.c video/emscripten/SDL_emscriptenevents.c
  video/emscripten/SDL_emscriptenframebuffer.c video/emscripten/SDL_emscriptenmouse.c
  video/emscripten/SDL_emscriptenopengles.c video/emscripten/SDL_emscriptenvideo.c
  video/dummy/SDL_nullevents.c video/dummy/SDL_nullframebuffer.c video/dummy/SDL_nullvideo.c
  video/yuv2rgb/yuv_rgb.c loadso/dlopen/SDL_sysloadso.c
  filesystem/emscripten/SDL_sysfilesystem.c timer/unix/SDL_systimer.c
  main/dummy/SDL_dummy_main.c locale/SDL_locale.c locale/emscripten/SDL_syslocale.c misc/SDL_url.c
  misc/dummy/SDL_sysurl.c thread/generic/SDL_syscond.c thread/generic/SDL_sysmutex.c
  thread/generic/SDL_syssem.c thread/generic/SDL_systhread.c thread/generic/SDL_systls.c)
list(TRANSFORM AXE_SDL_SOURCES PREPEND "${sdl2_SOURCE_DIR}/src/")
add_library(axe_sdl2 STATIC ${AXE_SDL_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/sdl-web-stubs.c)
# The window code's calls into 2D rendering and picture conversion go to cmake/sdl-web-stubs.c
# (the game uses neither), so the renderers, pixel converters and blitters fall out of the link.
set(AXE_SDL_UNUSED_RENDER GetNumRenderDrivers GetRenderDriverInfo CreateRenderer GetRendererInfo CreateTexture
    UpdateTexture RenderSetViewport RenderCopy RenderPresent DestroyTexture DestroyRenderer)
set(AXE_SDL_NONE_VIDEO SDL_ConvertSurfaceFormat=AxeSdlNone_ConvertSurfaceFormat)
foreach(f ${AXE_SDL_UNUSED_RENDER})
  list(APPEND AXE_SDL_NONE_VIDEO SDL_${f}=AxeSdlNone_${f})
endforeach()
set_source_files_properties(${sdl2_SOURCE_DIR}/src/video/SDL_video.c PROPERTIES COMPILE_DEFINITIONS "${AXE_SDL_NONE_VIDEO}")
set_source_files_properties(${sdl2_SOURCE_DIR}/src/events/SDL_mouse.c ${sdl2_SOURCE_DIR}/src/video/emscripten/SDL_emscriptenmouse.c
  PROPERTIES COMPILE_DEFINITIONS "SDL_ConvertSurfaceFormat=AxeSdlNone_ConvertSurfaceFormat")
# Its window code sizes the canvas through the game's own call (src/platform/render/WindowHostWeb.cpp),
# which gives it the page's exact device pixels and leaves a canvas of that size as it is.
set_source_files_properties(${sdl2_SOURCE_DIR}/src/video/emscripten/SDL_emscriptenvideo.c
  ${sdl2_SOURCE_DIR}/src/video/emscripten/SDL_emscriptenevents.c
  PROPERTIES COMPILE_DEFINITIONS "emscripten_set_canvas_element_size=axe_sdl_set_canvas_size")
target_include_directories(axe_sdl2 SYSTEM PUBLIC ${sdl2_SOURCE_DIR}/include)
target_compile_definitions(axe_sdl2 PRIVATE SDL_RENDER_DISABLED=1 SDL_AUDIO_DISABLED=1 SDL_JOYSTICK_DISABLED=1
  SDL_HAPTIC_DISABLED=1 SDL_SENSOR_DISABLED=1 SDL_POWER_DISABLED=1)
target_compile_options(axe_sdl2 PRIVATE -w)

# Bullet through its three all-in-one source files, Recast/Detour file by file; their own warnings are theirs.
add_library(axe_bullet STATIC
  ${bullet_SOURCE_DIR}/src/btLinearMathAll.cpp
  ${bullet_SOURCE_DIR}/src/btBulletCollisionAll.cpp
  ${bullet_SOURCE_DIR}/src/btBulletDynamicsAll.cpp)
target_include_directories(axe_bullet SYSTEM PUBLIC ${bullet_SOURCE_DIR}/src)
target_compile_options(axe_bullet PRIVATE -w)

file(GLOB AXE_RECAST_SOURCES
  ${recast_SOURCE_DIR}/Recast/Source/*.cpp ${recast_SOURCE_DIR}/Detour/Source/*.cpp
  ${recast_SOURCE_DIR}/DetourCrowd/Source/*.cpp)
add_library(axe_recast STATIC ${AXE_RECAST_SOURCES})
target_include_directories(axe_recast SYSTEM PUBLIC
  ${recast_SOURCE_DIR}/Recast/Include ${recast_SOURCE_DIR}/Detour/Include ${recast_SOURCE_DIR}/DetourCrowd/Include)
target_compile_options(axe_recast PRIVATE -w)

# GLM, nlohmann/json and stb come from Debian's header packages as on the desktop. Only their own
# folders are linked into the include path: /usr/include itself holds the desktop's C library.
set(AXE_WEB_HEADERS "${CMAKE_BINARY_DIR}/_deps/debian-headers")
file(MAKE_DIRECTORY "${AXE_WEB_HEADERS}")
foreach(h glm nlohmann)
  if(NOT EXISTS "/usr/include/${h}")
    message(FATAL_ERROR "/usr/include/${h} is missing (scripts/install-deps)")
  endif()
  file(CREATE_LINK "/usr/include/${h}" "${AXE_WEB_HEADERS}/${h}" SYMBOLIC)
endforeach()

add_library(axe_thirdparty INTERFACE)
target_include_directories(axe_thirdparty SYSTEM INTERFACE
  ${AXE_WEB_HEADERS} /usr/include/stb ${sdl2_SOURCE_DIR}/include)
# nlohmann/json reports a damaged file by throwing: the game's code catches it (see AXE_WEB_OPT).
set(AXE_WEB_EH -fwasm-exceptions)
target_compile_options(axe_thirdparty INTERFACE ${AXE_WEB_EH})
target_link_libraries(axe_thirdparty INTERFACE axe_sdl2 axe_bullet axe_recast)
