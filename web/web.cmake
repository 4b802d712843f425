# The game for a browser tab, built with emscripten (preset "web"): the logic, the web machine
# (src/hosts/web) and the page (web/), all landing in ${CMAKE_BINARY_DIR}/site.
set(ZULAN_SITE ${CMAKE_BINARY_DIR}/site)

# Debian's emscripten runs its JavaScript optimiser with the first node on PATH, which finds the
# optimiser's modules only where Debian puts them.
if(NOT DEFINED ENV{NODE_PATH} AND EXISTS /usr/share/nodejs/acorn)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()

# The web machine is a layer beside the SDL and headless ones: it sees only the platform.
zulan_layer(web hosts/web DEPS zulan_platform)

add_executable(zulan_page ${CMAKE_SOURCE_DIR}/web/main.cpp)
target_link_libraries(zulan_page PRIVATE zulan_shell zulan_web)
target_compile_options(zulan_page PRIVATE ${ZULAN_WARNINGS})
set_target_properties(zulan_page PROPERTIES OUTPUT_NAME zulan RUNTIME_OUTPUT_DIRECTORY ${ZULAN_SITE})
# Asyncify lets the game's waits hand the tab back to the browser; only the machine's own yield
# suspends. The files live in emscripten's file system; the page keeps the player's in IndexedDB,
# merging high-score tables through the program's own rules (malloc and free carry the bytes).
target_link_options(zulan_page PRIVATE
  -sASYNCIFY=1 "-sASYNCIFY_IMPORTS=['zulan_web_yield']" -sASYNCIFY_STACK_SIZE=65536
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']" "-sEXPORTED_RUNTIME_METHODS=['FS']")

# The page and its data beside the program, the offline copy's worker and the manifest that lets
# the browser install the page.
set(ZULAN_PAGE_FILES index.html page.js page.css sw.js manifest.webmanifest)
foreach(file ${ZULAN_PAGE_FILES})
  add_custom_command(OUTPUT ${ZULAN_SITE}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${file} ${ZULAN_SITE}/${file}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/${file} VERBATIM)
  list(APPEND ZULAN_SITE_FILES ${ZULAN_SITE}/${file})
endforeach()
add_custom_command(OUTPUT ${ZULAN_SITE}/zulan.dat
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/zulan.dat ${ZULAN_SITE}/zulan.dat
  DEPENDS zulan_dat ${CMAKE_BINARY_DIR}/zulan.dat VERBATIM)
# The installed page's icons: the desktop icon, drawn by zulan-pack from the game's pictures.
set(ZULAN_WEB_ICON_SIZES 32 192 512)
set(ZULAN_WEB_ICONS)
foreach(size ${ZULAN_WEB_ICON_SIZES})
  list(APPEND ZULAN_WEB_ICONS ${ZULAN_SITE}/icons/zulan-${size}.png)
endforeach()
foreach(size ${ZULAN_WEB_ICON_SIZES})
  list(APPEND ZULAN_WEB_ICON_COPIES COMMAND ${CMAKE_COMMAND} -E copy
       ${CMAKE_BINARY_DIR}/web-icons/${size}x${size}/apps/zulan.png ${ZULAN_SITE}/icons/zulan-${size}.png)
endforeach()
add_custom_command(OUTPUT ${ZULAN_WEB_ICONS}
  COMMAND zulan-pack icons ${CMAKE_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/web-icons ${ZULAN_WEB_ICON_SIZES}
  ${ZULAN_WEB_ICON_COPIES}
  DEPENDS zulan-pack ${CMAKE_SOURCE_DIR}/assets/palette.txt ${CMAKE_SOURCE_DIR}/assets/pictures/wormz.art
          ${CMAKE_SOURCE_DIR}/assets/pictures/items.art
  COMMENT "Drawing the page's icons" VERBATIM)
add_custom_target(zulan_site ALL DEPENDS ${ZULAN_SITE_FILES} ${ZULAN_SITE}/zulan.dat ${ZULAN_WEB_ICONS} zulan_page)
