# Install rules and the Debian package (make package). Everything lands under GNU's folders:
# the programs in bin/, the data folder in share/dotpath/ (where the game looks relative to its
# executable), the desktop entry, icons, metainfo, manual pages and the package's documents.
include(GNUInstallDirs)

option(DOTPATH_INSTALL_FONTS "Install the fonts into the data folder (for systems without fonts-dejavu-core)" OFF)
set(DOTPATH_APP_ID org.dotpath.Dotpath)
set(dist ${CMAKE_SOURCE_DIR}/dist)

# Debian keeps games in games/, beside bin/; the data folder is ../share/dotpath from either.
set(DOTPATH_INSTALL_GAMESDIR games CACHE STRING "Folder of the game's executable, relative to the prefix")
install(TARGETS dotpath RUNTIME DESTINATION ${DOTPATH_INSTALL_GAMESDIR})
install(TARGETS dotpath-generate dotpath-curate dotpath-solve RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The worlds' .settings files are the level script's input, not the game's.
set(font_rule PATTERN "DejaVu*.ttf" EXCLUDE)
if(DOTPATH_INSTALL_FONTS)
  set(font_rule)
endif()
install(DIRECTORY ${DOTPATH_DATA_OUT}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/dotpath
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  PATTERN "*.settings" EXCLUDE ${font_rule})

# The desktop entry names the game by its full path (games/ need not be on a session's PATH);
# the prefix is known only at install time (cmake --install --prefix, the package's /usr).
install(CODE "
  set(exec \"\${CMAKE_INSTALL_PREFIX}/${DOTPATH_INSTALL_GAMESDIR}/dotpath\")
  configure_file(\"${dist}/${DOTPATH_APP_ID}.desktop.in\"
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/${DOTPATH_APP_ID}.desktop\" @ONLY)
  message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/${DOTPATH_APP_ID}.desktop\")
")
install(FILES ${dist}/${DOTPATH_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${dist}/icons/dotpath.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${DOTPATH_APP_ID}.svg)
foreach(size 16 32 48 64 128 256)
  install(FILES ${dist}/icons/dotpath-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${DOTPATH_APP_ID}.png)
endforeach()

# Manual pages and the changelog are installed compressed, without a time stamp in the gzip
# header, so that two builds of one source give the same package.
find_program(GZIP gzip REQUIRED)
set(compressed)
foreach(page dotpath.6 dotpath-generate.1 dotpath-curate.1 dotpath-solve.1)
  string(REGEX REPLACE ".*\\." "" section ${page})
  set(out ${CMAKE_BINARY_DIR}/dist/${page}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dist
    COMMAND ${GZIP} -9nc ${dist}/man/${page} > ${out}
    DEPENDS ${dist}/man/${page} VERBATIM)
  list(APPEND compressed ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
set(changelog ${CMAKE_BINARY_DIR}/dist/changelog.Debian.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dist
  COMMAND ${GZIP} -9nc ${dist}/changelog > ${changelog}
  DEPENDS ${dist}/changelog VERBATIM)
list(APPEND compressed ${changelog})
add_custom_target(dotpath_dist ALL DEPENDS ${compressed})
install(FILES ${changelog} ${dist}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dotpath)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the dotpath developers")
set(CPACK_PACKAGE_CONTACT "dotpath developers <dotpath@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-finger puzzle: draw one path through every dot")
# CPack puts the summary first and indents these lines as the long description.
set(CPACK_PACKAGE_DESCRIPTION "Each level is a board of dots with walls between some neighbours: drag a
single path through every dot, never twice through a dot and never through a
wall. Levels come in worlds by board size, and the game keeps each world's
progress.

The package also holds the tools the levels are made with: a level
generator, a level curation tool and a path solver.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts are read from the system's font package at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
