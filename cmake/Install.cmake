# `cmake --install` layout and the Debian package (CPack):
#   bin/steplog, bin/steplog-cli
#   share/steplog/                    the resources (catalogue, network, fonts, generated pictures)
#   share/applications/, share/metainfo/, share/icons/hicolor/NxN/apps/, share/man/man1/
# The programs find share/steplog from their own location (platform/base/Files.h), so an installed
# copy works from any folder and under any prefix. Nothing is installed into a user's folders: the
# profiles stay in the XDG data directory through upgrades and removal.
include(GNUInstallDirs)

set(STEPLOG_APP_ID org.steplog.Steplog)
set(STEPLOG_RELEASE_DATE 2026-12-25)  # the date of the release of PROJECT_VERSION
option(STEPLOG_INSTALL_FONT_LINKS
       "Install the fonts as links to STEPLOG_FONT_DIR (the system's fonts-dejavu-core) instead of copies" ON)

set(programs steplog-cli)
if(TARGET steplog)
  list(PREPEND programs steplog)
endif()
install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(fonts_pattern)
if(STEPLOG_INSTALL_FONT_LINKS)
  set(fonts_pattern PATTERN Fonts EXCLUDE)
endif()
install(DIRECTORY ${STEPLOG_RESOURCES_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/steplog
        PATTERN .assets-stamp EXCLUDE ${fonts_pattern})
if(STEPLOG_INSTALL_FONT_LINKS AND DEFINED STEPLOG_FONT_DIR)
  file(GLOB font_files RELATIVE ${STEPLOG_RESOURCES_DIR}/Fonts ${STEPLOG_RESOURCES_DIR}/Fonts/*.ttf)
  foreach(f ${font_files})
    install(CODE "
      set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/steplog/Fonts\")
      file(MAKE_DIRECTORY \"\${dir}\")
      file(CREATE_LINK \"${STEPLOG_FONT_DIR}/${f}\" \"\${dir}/${f}\" SYMBOLIC)
      message(STATUS \"Linking: \${dir}/${f} -> ${STEPLOG_FONT_DIR}/${f}\")")
  endforeach()
endif()

set(packaging ${PROJECT_SOURCE_DIR}/packaging/linux)
set(generated ${PROJECT_BINARY_DIR}/packaging)
if(TARGET steplog)
  install(FILES ${packaging}/${STEPLOG_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  configure_file(${packaging}/${STEPLOG_APP_ID}.metainfo.xml.in ${generated}/${STEPLOG_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${generated}/${STEPLOG_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # The launcher icon, drawn by tools/asset-gen into the resources' AppIcon folder.
  foreach(size 16 22 24 32 48 64 128 256 512)
    install(FILES ${STEPLOG_RESOURCES_DIR}/AppIcon/${size}x${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${STEPLOG_APP_ID}.png)
  endforeach()
endif()

# Manual pages, gzipped as Debian keeps them.
find_program(STEPLOG_GZIP gzip REQUIRED)
set(man_pages)
foreach(program ${programs})
  if(program STREQUAL "steplog-cli")
    # Its COMMANDS section is the list the program prints of its own commands.
    add_custom_command(
      OUTPUT ${generated}/${program}.1
      COMMAND ${CMAKE_COMMAND} -DMODE=man -DCLI=$<TARGET_FILE:steplog-cli> -DTEMPLATE=${packaging}/${program}.1
              -DVERSION=${PROJECT_VERSION} -DOUTPUT=${generated}/${program}.1 -P ${PROJECT_SOURCE_DIR}/cmake/CliDocs.cmake
      DEPENDS steplog-cli ${packaging}/${program}.1 ${PROJECT_SOURCE_DIR}/cmake/CliDocs.cmake
      VERBATIM)
  else()
    configure_file(${packaging}/${program}.1 ${generated}/${program}.1 @ONLY)
  endif()
  add_custom_command(
    OUTPUT ${generated}/${program}.1.gz
    COMMAND ${STEPLOG_GZIP} -9nf -k ${generated}/${program}.1
    DEPENDS ${generated}/${program}.1
    VERBATIM)
  list(APPEND man_pages ${generated}/${program}.1.gz)
endforeach()
add_custom_target(steplog_man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The bash completion, as steplog-cli prints it.
add_custom_command(
  OUTPUT ${generated}/steplog-cli.bash
  COMMAND ${CMAKE_COMMAND} -DMODE=completion -DCLI=$<TARGET_FILE:steplog-cli> -DOUTPUT=${generated}/steplog-cli.bash
          -P ${PROJECT_SOURCE_DIR}/cmake/CliDocs.cmake
  DEPENDS steplog-cli ${PROJECT_SOURCE_DIR}/cmake/CliDocs.cmake
  VERBATIM)
add_custom_target(steplog_completion ALL DEPENDS ${generated}/steplog-cli.bash)
install(FILES ${generated}/steplog-cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME steplog-cli)

# --- Debian package: scripts/package.sh builds it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME steplog)
set(CPACK_PACKAGE_VENDOR Steplog)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "practice tracker for players of an arcade dance game")
set(CPACK_PACKAGE_CONTACT "Steplog developers <steplog@invalid>")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # steplog_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # Depends from the libraries the programs actually link
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Online backups load these when first used (platform/devices/savedgames/NetworkLibraries.h), so
# the linked libraries do not name them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4, libexpat1, libssl3")
if(STEPLOG_INSTALL_FONT_LINKS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, fonts-dejavu-core")
endif()
# Glyphs the packaged faces lack (Hangul, kana, kanji, symbols) come from these through fontconfig.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, fonts-symbola")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Steplog keeps a player's practice of an arcade dance game: the charts of the mix\n\
being played, every result entered (typed in or read from a photo of the score\n\
screen), play sessions with their experience figure, and a weighted random pick\n\
of the next chart. It ships the game's catalogue and a small digit network.\n\
.\n\
Profiles live in the user's XDG data folder; upgrading or removing the package\n\
never touches them. steplog-cli offers the same data on the command line.")
set(CPACK_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
include(CPack)
