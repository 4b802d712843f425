# Installing the game: `cmake --install build [--prefix DIR]` puts it in a prefix the usual way,
# and the Debian package (cmake/package.cmake) is made from the same rules.
#   PREFIX/games/zulan                        the executable
#   PREFIX/share/games/zulan/zulan.dat        its data, found from where the executable lies
#   PREFIX/share/applications/zulan.desktop   the menu entry (runs the game with --user-dir)
#   PREFIX/share/icons/hicolor/NxN/apps/zulan.png   drawn by zulan-pack from the game's pictures
#   PREFIX/share/man/man6/zulan.6.gz          the manual page
#   PREFIX/share/doc/zulan/                   README, copyright, changelog
include(GNUInstallDirs)
set(ZULAN_INSTALL_BINDIR "games" CACHE STRING "Where the executable goes, relative to the prefix")
set(ZULAN_INSTALL_DATADIR "share/games/zulan" CACHE STRING "Where zulan.dat goes, relative to the prefix")
set(ZULAN_ICON_SIZES 16 32 48 64 128 256)
set(ZULAN_ASSETS ${CMAKE_SOURCE_DIR}/assets)

# The executable finds the data directory from its own place, so an installed tree works
# wherever it is unpacked.
file(RELATIVE_PATH ZULAN_DATA_FROM_BINARY "/${ZULAN_INSTALL_BINDIR}" "/${ZULAN_INSTALL_DATADIR}")
target_compile_definitions(zulan PRIVATE ZULAN_DATA_FROM_BINARY="${ZULAN_DATA_FROM_BINARY}")

set(ZULAN_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(ZULAN_ICON_FILES)
foreach(size ${ZULAN_ICON_SIZES})
  list(APPEND ZULAN_ICON_FILES ${ZULAN_PACKAGING_OUT}/icons/${size}x${size}/apps/zulan.png)
endforeach()
add_custom_command(
  OUTPUT ${ZULAN_ICON_FILES}
  COMMAND zulan-pack icons ${ZULAN_ASSETS} ${ZULAN_PACKAGING_OUT}/icons ${ZULAN_ICON_SIZES}
  DEPENDS zulan-pack ${ZULAN_ASSETS}/palette.txt ${ZULAN_ASSETS}/pictures/wormz.art ${ZULAN_ASSETS}/pictures/items.art
  COMMENT "Drawing the desktop icons"
  VERBATIM)

configure_file(${CMAKE_SOURCE_DIR}/packaging/zulan.6.in ${ZULAN_PACKAGING_OUT}/zulan.6 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${ZULAN_PACKAGING_OUT}/changelog @ONLY)
set(ZULAN_COMPRESSED)
foreach(name zulan.6 changelog)
  add_custom_command(
    OUTPUT ${ZULAN_PACKAGING_OUT}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -DINPUT=${ZULAN_PACKAGING_OUT}/${name} -DOUTPUT=${ZULAN_PACKAGING_OUT}/${name}.gz
            -P ${CMAKE_SOURCE_DIR}/cmake/gzip.cmake
    DEPENDS ${ZULAN_PACKAGING_OUT}/${name} ${CMAKE_SOURCE_DIR}/cmake/gzip.cmake
    VERBATIM)
  list(APPEND ZULAN_COMPRESSED ${ZULAN_PACKAGING_OUT}/${name}.gz)
endforeach()
add_custom_target(zulan_install_files ALL DEPENDS ${ZULAN_ICON_FILES} ${ZULAN_COMPRESSED})

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS zulan RUNTIME DESTINATION ${ZULAN_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/zulan.dat DESTINATION ${ZULAN_INSTALL_DATADIR})
foreach(size ${ZULAN_ICON_SIZES})
  install(FILES ${ZULAN_PACKAGING_OUT}/icons/${size}x${size}/apps/zulan.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${ZULAN_PACKAGING_OUT}/zulan.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/copyright ${ZULAN_PACKAGING_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zulan)
# The menu entry names the executable by its full path, known only when installing (the prefix
# may be given to cmake --install, and the package installs under /usr).
install(CODE "
  set(ZULAN_EXECUTABLE \"\${CMAKE_INSTALL_PREFIX}/${ZULAN_INSTALL_BINDIR}/zulan\")
  configure_file(\"${CMAKE_SOURCE_DIR}/packaging/zulan.desktop.in\" \"${ZULAN_PACKAGING_OUT}/zulan.desktop\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\" TYPE FILE
       FILES \"${ZULAN_PACKAGING_OUT}/zulan.desktop\")
")
