# FreeType for the atlas builder and the font coverage reader, as the target tarvok_freetype.
# Linux has the system's library (libfreetype-dev); Windows has none, so there it is built here
# from Debian's source package (scripts/install-deps.sh --windows fetches it), with only what
# reading TrueType and OpenType fonts needs: no compressed fonts, PNG glyphs or shaping.
add_library(tarvok_freetype INTERFACE)
if(NOT WIN32)
  find_package(Freetype REQUIRED)
  target_link_libraries(tarvok_freetype INTERFACE Freetype::Freetype)
  return()
endif()

set(TARVOK_FREETYPE_VERSION "2.12.1")
set(dir "${TARVOK_TOOLKIT_SOURCES}/freetype-${TARVOK_FREETYPE_VERSION}+dfsg")
if(NOT EXISTS "${dir}/CMakeLists.txt")
  tarvok_missing_source("FreeType ${TARVOK_FREETYPE_VERSION}" "${dir}")
endif()
foreach(feature ZLIB BZIP2 PNG HARFBUZZ BROTLI)
  set(FT_DISABLE_${feature} ON CACHE BOOL "Left out of the Windows build" FORCE)
endforeach()
set(SKIP_INSTALL_ALL ON)
add_subdirectory("${dir}" freetype EXCLUDE_FROM_ALL SYSTEM)
target_compile_options(freetype PRIVATE ${TARVOK_THIRD_PARTY_OPTIONS})
target_link_libraries(tarvok_freetype INTERFACE freetype)
tarvok_owe_notice("FreeType ${TARVOK_FREETYPE_VERSION}" "${dir}")
