# What a user's system receives: the version the program shows, and, with the window built, the
# files `cmake --install` puts in place and the Debian package made of them (scripts/package.sh),
# or on Windows the texts that travel with the program and its installer
# (cmake/windows_installer.cmake).
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/version.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/notices.cmake)

if(NOT TARVOK_BUILD_GUI)
  return()
endif()

# Who answers for the program: the package's maintainer, the publisher Windows shows in the
# executable's properties and in Installed apps.
set(TARVOK_PUBLISHER "tarvok-scan maintainers")
set(TARVOK_MAINTAINER "${TARVOK_PUBLISHER} <maintainers@users.noreply.c-seed-73310c4b.example>")
# The copyright line of the Windows program's and installer's Properties page.
set(TARVOK_LEGAL_COPYRIGHT "Copyright the tarvok-scan developers")
# AppStream wants the screenshot as a web address. The project has no public home yet, so the
# default lies under a reserved domain that resolves nowhere; set this when it has one.
set(TARVOK_PUBLIC_URL "https://tarvok-scan.example" CACHE STRING
    "Web address where docs/screenshot.png of this source tree is published")
set(TARVOK_SCREENSHOT_URL "${TARVOK_PUBLIC_URL}/v${PROJECT_VERSION}/docs/screenshot.png")

set(src ${PROJECT_SOURCE_DIR}/packaging)
set(out ${PROJECT_BINARY_DIR}/packaging)
if(WIN32)
  # Windows reads these texts with CRLF line ends. The copyright notice is written once every
  # library and embedded file has named its notice (cmake/notices.cmake).
  set(TARVOK_LINUX_ONLY_NOTICE "")
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
                 CALL tarvok_write_notices copyright.in copyright.txt)
  configure_file(${src}/windows-readme.txt.in ${out}/README.txt @ONLY NEWLINE_STYLE CRLF)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_installer.cmake)
  return()
endif()

# The rest is the Linux desktop's: menu entry, icons, manual page, Debian package.
# The reverse-DNS name desktops know the program by: desktop entry, icon and AppStream id.
set(TARVOK_APP_ID org.tarvok.TarvokScan)
# The Debian changelog dates its entries the way mail does.
execute_process(COMMAND date -u -R -d ${TARVOK_RELEASE_DATE}
                OUTPUT_VARIABLE TARVOK_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

set(TARVOK_LINUX_ONLY_NOTICE
    "\nThe AppStream metadata file in /usr/share/metainfo is placed under CC0-1.0.\n")
configure_file(${src}/app.desktop.in ${out}/${TARVOK_APP_ID}.desktop @ONLY)
configure_file(${src}/app.metainfo.xml.in ${out}/${TARVOK_APP_ID}.metainfo.xml @ONLY)
configure_file(${src}/tarvok-scan.1.in ${out}/tarvok-scan.1 @ONLY)
configure_file(${src}/changelog.in ${out}/changelog @ONLY)
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
               CALL tarvok_write_notices copyright.in copyright)

find_program(TARVOK_RSVG_CONVERT rsvg-convert)
if(NOT TARVOK_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert renders the icons: install the Debian package librsvg2-bin "
                      "(scripts/install-deps.sh does)")
endif()
set(TARVOK_ICON_SIZES 48 128 256)
set(built "")
foreach(size ${TARVOK_ICON_SIZES})
  set(png ${out}/icons/${size}/${TARVOK_APP_ID}.png)
  # Ninja makes an output's folder itself, Make does not.
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/icons/${size}
    COMMAND ${TARVOK_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${src}/icon.svg
    DEPENDS ${src}/icon.svg VERBATIM)
  list(APPEND built ${png})
endforeach()
# Compressed without a time stamp, so that the same sources give the same package.
foreach(doc tarvok-scan.1 changelog)
  add_custom_command(OUTPUT ${out}/${doc}.gz
    COMMAND gzip -9 --no-name --keep --force ${out}/${doc}
    DEPENDS ${out}/${doc} VERBATIM)
  list(APPEND built ${out}/${doc}.gz)
endforeach()
add_custom_target(tarvok_install_files ALL DEPENDS ${built})

set(share ${CMAKE_INSTALL_DATADIR})
install(FILES ${out}/${TARVOK_APP_ID}.desktop DESTINATION ${share}/applications)
install(FILES ${out}/${TARVOK_APP_ID}.metainfo.xml DESTINATION ${share}/metainfo)
install(FILES ${src}/icon.svg DESTINATION ${share}/icons/hicolor/scalable/apps
        RENAME ${TARVOK_APP_ID}.svg)
foreach(size ${TARVOK_ICON_SIZES})
  install(FILES ${out}/icons/${size}/${TARVOK_APP_ID}.png
          DESTINATION ${share}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${out}/tarvok-scan.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${out}/changelog.gz ${out}/copyright DESTINATION ${share}/doc/tarvok-scan)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvok-scan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TARVOK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "disk-usage analyser with a table and a treemap")
set(CPACK_PACKAGE_DESCRIPTION
    "tarvok-scan measures a folder and everything below it on several threads, with\n"
    "live progress, then lets you browse the result one directory at a time as a\n"
    "table sorted largest first, a squarified treemap and a details panel. The\n"
    "whole scanned tree exports to a CSV file. It reads only file metadata, never\n"
    "file contents, skips hidden entries and does not follow symbolic links.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Names in other scripts are drawn with fonts fontconfig finds at run time; these cover CJK,
# Thai and Devanagari, the scripts the built-in fonts lack.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, fonts-tlwg-loma, fonts-lohit-deva")
# On Wayland the window system loads libdecor at run time (so no library dependency shows it) to
# draw the window's title bar where the compositor draws none. Screen readers reach the window
# through the accessibility bus, which desktops bring along. Open runs xdg-open; without it the
# message says so.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libdecor-0-0, at-spi2-core, xdg-utils")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/cpack)
include(CPack)
