# Writes the browser build's site beside axeoar.js/.wasm/.data (run after every link):
#   cmake -DWEB_SOURCE=<repo>/web -DWEB_OUT=<build/web> -P cmake/WebSite.cmake
# The build's name (a hash of all its files) goes into the page, the file addresses and the
# service worker, so that a new build is a new set of addresses and a new offline copy.
set(game_files axeoar.js axeoar.wasm axeoar.data)
set(page_files page.js manifest.webmanifest icons/icon-192.png icons/icon-512.png)

set(all "")
foreach(f ${game_files})
  file(SHA256 "${WEB_OUT}/${f}" h)
  string(APPEND all "${f}:${h};")
endforeach()
foreach(f index.html sw.js ${page_files})
  file(SHA256 "${WEB_SOURCE}/${f}" h)
  string(APPEND all "${f}:${h};")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING "${version}" 0 16 AXE_VERSION)

set(sizes "")
foreach(f ${game_files})
  file(SIZE "${WEB_OUT}/${f}" n)
  string(APPEND sizes "\"${f}\": ${n}, ")
endforeach()
string(REGEX REPLACE ", $" "" sizes "${sizes}")
set(AXE_BUILD "{\"version\": \"${AXE_VERSION}\", \"files\": {${sizes}}}")

set(AXE_FILES "['./', 'page.js?v=${AXE_VERSION}', 'axeoar.js?v=${AXE_VERSION}', 'axeoar.wasm?v=${AXE_VERSION}', 'axeoar.data?v=${AXE_VERSION}', 'manifest.webmanifest', 'icons/icon-192.png', 'icons/icon-512.png']")

configure_file("${WEB_SOURCE}/index.html" "${WEB_OUT}/index.html" @ONLY)
configure_file("${WEB_SOURCE}/sw.js" "${WEB_OUT}/sw.js" @ONLY)
foreach(f ${page_files})
  configure_file("${WEB_SOURCE}/${f}" "${WEB_OUT}/${f}" COPYONLY)
endforeach()
file(WRITE "${WEB_OUT}/build.txt" "${AXE_VERSION}\n")
