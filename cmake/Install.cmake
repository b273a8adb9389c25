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

# Three Debian packages, as CPack components:
#   steplog-data  (Architecture: all) share/steplog (catalogue, digit network, pictures), the icons
#   steplog-cli   bin/steplog-cli, its manual page and bash completion; needs neither SDL nor OpenCV
#   steplog       bin/steplog, its manual page, desktop entry, AppStream metadata and fonts
# The project's packaging address, on the domain its ID names (a role address, so that it outlives
# any one person); someone who publishes packages of their own sets theirs.
set(STEPLOG_PACKAGE_MAINTAINER "Steplog developers <packages@steplog.org>"
    CACHE STRING "The Maintainer of the Debian packages")

# A stripped install (the packages) also drops the compiler's .comment and .note sections, as
# Debian's dh_strip does: nothing reads them at run time.
find_program(STEPLOG_OBJCOPY NAMES objcopy)
function(steplog_install_program target component)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  if(STEPLOG_OBJCOPY)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${STEPLOG_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endif()" COMPONENT ${component})
  endif()
endfunction()
steplog_install_program(steplog-cli cli)
set(programs steplog-cli)
if(TARGET steplog)
  list(PREPEND programs steplog)
  steplog_install_program(steplog app)
endif()

# The fonts are the app's: steplog-data goes without them, and so does a steplog-cli alone.
install(DIRECTORY ${STEPLOG_RESOURCES_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/steplog COMPONENT data
        PATTERN .assets-stamp EXCLUDE PATTERN Fonts EXCLUDE)
if(TARGET steplog)
  if(STEPLOG_INSTALL_FONT_LINKS AND DEFINED STEPLOG_FONT_DIR)
    # Relative links (share/steplog/Fonts/X -> ../../fonts/truetype/dejavu/X under /usr), as Debian
    # wants links within one top folder.
    file(GLOB font_files RELATIVE ${STEPLOG_RESOURCES_DIR}/Fonts ${STEPLOG_RESOURCES_DIR}/Fonts/*.ttf)
    foreach(f ${font_files})
      install(CODE "
        set(dir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/steplog/Fonts\")
        file(RELATIVE_PATH target \"\${dir}\" \"${STEPLOG_FONT_DIR}/${f}\")
        file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${dir}\")
        file(CREATE_LINK \"\${target}\" \"\$ENV{DESTDIR}\${dir}/${f}\" SYMBOLIC)
        message(STATUS \"Linking: \${dir}/${f} -> \${target}\")" COMPONENT app)
    endforeach()
  else()
    install(DIRECTORY ${STEPLOG_RESOURCES_DIR}/Fonts DESTINATION ${CMAKE_INSTALL_DATADIR}/steplog COMPONENT app)
  endif()
endif()

set(packaging ${PROJECT_SOURCE_DIR}/packaging/linux)
set(generated ${PROJECT_BINARY_DIR}/packaging)
# The launcher icon, drawn by tools/asset-gen into the resources' AppIcon folder.
foreach(size 16 22 24 32 48 64 128 256 512)
  install(FILES ${STEPLOG_RESOURCES_DIR}/AppIcon/${size}x${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${STEPLOG_APP_ID}.png
          COMPONENT data)
endforeach()
if(TARGET steplog)
  install(FILES ${packaging}/${STEPLOG_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
          COMPONENT app)
  # The screenshots, made by the headless app at build time and shipped in share/steplog/screenshots.
  set(screenshots ${generated}/screenshots/tracklist.png ${generated}/screenshots/result.png)
  add_custom_command(
    OUTPUT ${screenshots}
    COMMAND ${CMAKE_COMMAND} -DAPP=$<TARGET_FILE:steplog> -DSCRIPT=${packaging}/screenshots.txt
            -DOUTPUT_DIR=${generated}/screenshots -P ${PROJECT_SOURCE_DIR}/cmake/Screenshots.cmake
    DEPENDS steplog steplog_assets ${packaging}/screenshots.txt ${PROJECT_SOURCE_DIR}/cmake/Screenshots.cmake
    VERBATIM)
  add_custom_target(steplog_screenshots ALL DEPENDS ${screenshots})
  install(FILES ${screenshots} DESTINATION ${CMAKE_INSTALL_DATADIR}/steplog/screenshots COMPONENT app)
  set(STEPLOG_SCREENSHOTS_XML "")
  if(STEPLOG_SCREENSHOT_URL)
    set(STEPLOG_SCREENSHOTS_XML "<screenshots>
    <screenshot type=\"default\">
      <caption>The charts of the mix being played, in the arcade's order</caption>
      <image type=\"source\" width=\"414\" height=\"896\">${STEPLOG_SCREENSHOT_URL}/tracklist.png</image>
    </screenshot>
    <screenshot>
      <caption>A result typed in</caption>
      <image type=\"source\" width=\"414\" height=\"896\">${STEPLOG_SCREENSHOT_URL}/result.png</image>
    </screenshot>
  </screenshots>")
  endif()
  configure_file(${packaging}/${STEPLOG_APP_ID}.metainfo.xml.in ${generated}/${STEPLOG_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${generated}/${STEPLOG_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
          COMPONENT app)
endif()

# Manual pages, gzipped as Debian keeps them.
find_program(STEPLOG_GZIP gzip REQUIRED)
foreach(program ${programs})
  if(program STREQUAL "steplog-cli")
    # Its COMMANDS section is the list the program prints of its own commands.
    add_custom_command(
      OUTPUT ${generated}/${program}.1
      COMMAND ${CMAKE_COMMAND} -DMODE=man -DCLI=$<TARGET_FILE:steplog-cli> -DTEMPLATE=${packaging}/${program}.1
              -DVERSION=${PROJECT_VERSION} -DOUTPUT=${generated}/${program}.1 -P ${PROJECT_SOURCE_DIR}/cmake/CliDocs.cmake
      DEPENDS steplog-cli ${packaging}/${program}.1 ${PROJECT_SOURCE_DIR}/cmake/CliDocs.cmake
      VERBATIM)
    set(component cli)
  else()
    configure_file(${packaging}/${program}.1 ${generated}/${program}.1 @ONLY)
    set(component app)
  endif()
  add_custom_command(
    OUTPUT ${generated}/${program}.1.gz
    COMMAND ${STEPLOG_GZIP} -9nf -k ${generated}/${program}.1
    DEPENDS ${generated}/${program}.1
    VERBATIM)
  list(APPEND generated_files ${generated}/${program}.1.gz)
  install(FILES ${generated}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endforeach()

# The bash completion, as steplog-cli prints it.
add_custom_command(
  OUTPUT ${generated}/steplog-cli.bash
  COMMAND ${CMAKE_COMMAND} -DMODE=completion -DCLI=$<TARGET_FILE:steplog-cli> -DOUTPUT=${generated}/steplog-cli.bash
          -P ${PROJECT_SOURCE_DIR}/cmake/CliDocs.cmake
  DEPENDS steplog-cli ${PROJECT_SOURCE_DIR}/cmake/CliDocs.cmake
  VERBATIM)
list(APPEND generated_files ${generated}/steplog-cli.bash)
install(FILES ${generated}/steplog-cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME steplog-cli COMPONENT cli)

# Each package's copyright file and changelog (a native package's changelog.gz).
add_custom_command(
  OUTPUT ${generated}/changelog.gz
  COMMAND ${STEPLOG_GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/debian/changelog > ${generated}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
list(APPEND generated_files ${generated}/changelog.gz)
add_custom_target(steplog_package_files ALL DEPENDS ${generated_files})
set(components data cli)
set(package_names steplog-data steplog-cli)
if(TARGET steplog)
  list(APPEND components app)
  list(APPEND package_names steplog)
endif()
foreach(component package IN ZIP_LISTS components package_names)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${generated}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  if(NOT component STREQUAL "data")  # the programs' packages
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${package} COMPONENT ${component})
  endif()
endforeach()

# --- Debian packages: scripts/package.sh builds them.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${components})
set(CPACK_PACKAGE_NAME steplog)
set(CPACK_PACKAGE_VENDOR Steplog)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${STEPLOG_PACKAGE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # NAME_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS OFF)

set(CPACK_DEBIAN_DATA_PACKAGE_NAME steplog-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DATA_PACKAGE_SHLIBDEPS OFF)
set(CPACK_COMPONENT_DATA_DESCRIPTION
    "data of Steplog, a practice tracker for an arcade dance game\n\
The catalogue of the game's mixes, tracks and charts, the digit network that\n\
reads photos of the score screen, the banners, level pictures and icons that\n\
steplog and steplog-cli use.")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME steplog-cli)
set(CPACK_DEBIAN_CLI_PACKAGE_SHLIBDEPS ON)  # Depends from the libraries the program actually links
# Online backups load these when first used (platform/devices/savedgames/NetworkLibraries.h), so
# the linked libraries do not name them.
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "steplog-data (= ${PROJECT_VERSION}), libcurl4, libexpat1, libssl3")
set(CPACK_COMPONENT_CLI_DESCRIPTION
    "command line of Steplog, a practice tracker for an arcade dance game\n\
steplog-cli works on Steplog's profiles without a window: it checks catalogues,\n\
creates, lists and exports profiles, adds results (also read from a photo of\n\
the score screen), imports and exports them as CSV, shows sessions and the\n\
experience figure, picks the next chart and backs profiles up. Every command\n\
has an output for programs (--json); bash completes its commands and names.")

set(CPACK_DEBIAN_APP_PACKAGE_NAME steplog)
set(CPACK_DEBIAN_APP_PACKAGE_SHLIBDEPS ON)
# libv4l2 is loaded when a live camera opens, so dpkg-shlibdeps does not see it.
set(app_depends "steplog-data (= ${PROJECT_VERSION}), steplog-cli (= ${PROJECT_VERSION}), libcurl4, libexpat1, libssl3, libv4l-0")
if(STEPLOG_INSTALL_FONT_LINKS)
  string(APPEND app_depends ", fonts-dejavu-core")
endif()
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS "${app_depends}")
# Glyphs the packaged faces lack (Hangul, kana, kanji, symbols) come from these through fontconfig.
set(CPACK_DEBIAN_APP_PACKAGE_RECOMMENDS "fonts-noto-cjk, fonts-symbola")
set(CPACK_COMPONENT_APP_DESCRIPTION
    "practice tracker for players of an arcade dance game\n\
Steplog keeps a player's practice of an arcade dance game: the charts of the\n\
mix being played, every result entered (typed in or read from a photo of the\n\
score screen), play sessions with their experience figure, and a weighted\n\
random pick of the next chart. It ships the game's catalogue and a small digit\n\
network.\n\
.\n\
Profiles live in the user's XDG data folder; upgrading or removing the package\n\
never touches them.")
include(CPack)
