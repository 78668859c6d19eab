# The program for the browser and the page around it: link options, the packaged data folder, and
# the site (web/ with the build's name written in, see cmake/WebSite.cmake) beside axeoar.js,
# axeoar.wasm and axeoar.data in build/web.
set(AXE_WEB_PRE_JS "${CMAKE_SOURCE_DIR}/src/platform/prefs/StoreSyncWeb.js")
# The data folder as the browser gets it, staged in _data: the JSON minified and the pictures
# deflated anew (cmake/web-data.py), the font and the sounds in the smaller forms below.
set(AXE_WEB_DATA "${CMAKE_BINARY_DIR}/_data")
file(GLOB_RECURSE AXE_DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
add_custom_command(OUTPUT ${AXE_WEB_DATA}.stamp
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/cmake/web-data.py ${CMAKE_SOURCE_DIR}/data ${AXE_WEB_DATA} ${AXE_WEB_DATA}.stamp
  DEPENDS ${AXE_DATA_FILES} ${CMAKE_SOURCE_DIR}/cmake/web-data.py
  COMMENT "Staging the data folder for the browser")
add_custom_target(axe_web_data DEPENDS ${AXE_WEB_DATA}.stamp)
add_dependencies(axeoar axe_web_data)
# The font goes with the glyphs of the languages of Western Europe and their punctuation, without its
# hinting (the game rasterises glyphs without it): 34 kB instead of 709 kB.
set(AXE_WEB_FONT "${AXE_WEB_DATA}/Fonts/DejaVuSans-Bold.ttf")
add_custom_command(OUTPUT ${AXE_WEB_FONT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${AXE_WEB_DATA}/Fonts
  COMMAND /usr/bin/python3 -m fontTools.subset ${CMAKE_SOURCE_DIR}/data/Fonts/DejaVuSans-Bold.ttf
          "--unicodes=U+0020-007E,U+00A0-017F,U+2000-206F,U+20AC,U+2190-2193,U+2212"
          "--layout-features=*" --no-hinting --output-file=${AXE_WEB_FONT}
  DEPENDS ${CMAKE_SOURCE_DIR}/data/Fonts/DejaVuSans-Bold.ttf
  COMMENT "Keeping the glyphs the game can show of its font")
add_custom_target(axe_web_font DEPENDS ${AXE_WEB_FONT})
add_dependencies(axeoar axe_web_font)
# The sounds go as IMA ADPCM (4 bits a sample instead of 16; the game decodes them on loading), the
# music at half its rate (22,050 a second: its tones lie far below 11 kHz): 0.19 MB gzip instead of
# 1.74 MB. The desktop keeps the PCM files.
file(GLOB AXE_WEB_SOUND_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/Sounds/*.wav)
set(AXE_WEB_SOUNDS "${AXE_WEB_DATA}/Sounds")
set(AXE_WEB_SOUND_FILES)
foreach(src ${AXE_WEB_SOUND_SOURCES})
  get_filename_component(name "${src}" NAME)
  list(APPEND AXE_WEB_SOUND_FILES "${AXE_WEB_SOUNDS}/${name}")
endforeach()
add_custom_command(OUTPUT ${AXE_WEB_SOUND_FILES}
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/cmake/adpcm-sounds.py --half-rate music ${AXE_WEB_SOUNDS} ${AXE_WEB_SOUND_SOURCES}
  DEPENDS ${AXE_WEB_SOUND_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/adpcm-sounds.py
  COMMENT "Writing the sounds as IMA ADPCM")
add_custom_target(axe_web_sounds DEPENDS ${AXE_WEB_SOUND_FILES})
add_dependencies(axeoar axe_web_sounds)
# The renderer draws with WebGL 2's core alone: the context's extensions are left as they come
# (enabling every one the browser offers, as emscripten does by default, asks the browser for each in
# turn: some 50 ms of the start at a quarter of a laptop's pace, as on a phone).
target_link_options(axeoar PRIVATE
  -sUSE_SDL=0 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lopenal -lhtml5
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0 -sGL_SUPPORT_SIMPLE_ENABLE_EXTENSIONS=0
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sMALLOC=emmalloc
  -sENVIRONMENT=web -sEXIT_RUNTIME=0 ${AXE_WEB_EH}
  "-sEXPORTED_FUNCTIONS=_main,_axe_report,_axe_screen,_axe_page_shown,_axe_between_frames,_axe_store_merge,_axe_store_pending,_axe_store_committed,_axe_store_trouble" "-sEXPORTED_RUNTIME_METHODS=ccall"
  "SHELL:--pre-js ${AXE_WEB_PRE_JS}"
  "SHELL:--preload-file ${AXE_WEB_DATA}@/data" "SHELL:--exclude-file *.tmp")
set_target_properties(axeoar PROPERTIES SUFFIX ".js"
  LINK_DEPENDS "${AXE_WEB_PRE_JS};${AXE_WEB_DATA}.stamp;${AXE_WEB_FONT};${AXE_WEB_SOUND_FILES}")

file(GLOB_RECURSE AXE_WEB_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/index.html ${CMAKE_BINARY_DIR}/sw.js ${CMAKE_BINARY_DIR}/build.txt
  COMMAND ${CMAKE_COMMAND} -DWEB_SOURCE=${CMAKE_SOURCE_DIR}/web -DWEB_OUT=${CMAKE_BINARY_DIR}
          -P ${CMAKE_SOURCE_DIR}/cmake/WebSite.cmake
  DEPENDS axeoar ${AXE_WEB_PAGE_FILES} ${CMAKE_SOURCE_DIR}/cmake/WebSite.cmake
  COMMENT "Writing the page of the browser build")
add_custom_target(axe_web_site ALL DEPENDS ${CMAKE_BINARY_DIR}/index.html)
