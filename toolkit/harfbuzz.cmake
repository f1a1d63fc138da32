# HarfBuzz, which shapes text, as the target tarvok_harfbuzz. Linux has the system's library
# (libharfbuzz-dev); Windows has none, so there it is built here from Debian's source package
# (scripts/install-deps.sh --windows fetches it) in its one-file form: OpenType shaping with its
# own Unicode tables, without FreeType, GLib, ICU or the system's own shapers.
add_library(tarvok_harfbuzz INTERFACE)
if(NOT WIN32)
  pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
  target_link_libraries(tarvok_harfbuzz INTERFACE PkgConfig::HARFBUZZ)
  return()
endif()

set(TARVOK_HARFBUZZ_VERSION "6.0.0")
set(dir "${TARVOK_TOOLKIT_SOURCES}/harfbuzz-${TARVOK_HARFBUZZ_VERSION}+dfsg")
if(NOT EXISTS "${dir}/src/harfbuzz.cc")
  tarvok_missing_source("HarfBuzz ${TARVOK_HARFBUZZ_VERSION}" "${dir}")
endif()
file(STRINGS "${dir}/src/hb-version.h" line REGEX "^#define HB_VERSION_STRING ")
if(NOT line MATCHES "\"${TARVOK_HARFBUZZ_VERSION}\"")
  tarvok_wrong_version("HarfBuzz" "${line}" "${dir}/src/hb-version.h" "${TARVOK_HARFBUZZ_VERSION}"
                       "${dir}")
endif()
add_library(harfbuzz STATIC EXCLUDE_FROM_ALL "${dir}/src/harfbuzz.cc")
target_include_directories(harfbuzz SYSTEM PUBLIC "${dir}/src")
target_compile_options(harfbuzz PRIVATE ${TARVOK_THIRD_PARTY_OPTIONS})
target_link_libraries(tarvok_harfbuzz INTERFACE harfbuzz)
tarvok_owe_notice("HarfBuzz ${TARVOK_HARFBUZZ_VERSION}" "${dir}")
