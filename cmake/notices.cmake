# The notices a program owes: the copyright and licence of every work of others built into it,
# in the words of the Debian package that work comes from, read when the build is configured.
# Where a library is linked or a file embedded, one call names it, so that what is linked and
# what is owed cannot drift apart:
#   tarvok_owe_notice(WORK SOURCE_TREE)  a source package unpacked by scripts/install-deps.sh:
#                                        its debian/copyright
#   tarvok_owe_notice_of_file(WORK FILE)  an installed file (a font, a static library): the
#                                        copyright file of the binary package that holds it
# The list TARVOK_STATIC_RUNTIME, where a toolchain file links the compiler's runtime into every
# program, names that runtime's pieces the same way. tests/install/notices_test.sh reads what
# the linker pulled in and fails when one of its works has no notice.

# The first line of a Debian changelog, "imgui (1.86+ds-1) unstable; ...", names the package.
function(tarvok_owe_notice work tree)
  set(copyright "${tree}/debian/copyright")
  if(NOT EXISTS "${copyright}" OR NOT EXISTS "${tree}/debian/changelog")
    message(FATAL_ERROR "No Debian copyright file for ${work} in ${tree}: fetch the source "
                        "package again with scripts/install-deps.sh")
  endif()
  file(STRINGS "${tree}/debian/changelog" first LIMIT_COUNT 1)
  string(REGEX REPLACE "^([^ ]+) \\(([^)]+)\\).*" "\\1 \\2" package "${first}")
  set_property(GLOBAL APPEND PROPERTY TARVOK_NOTICES
               "${work}|source package ${package}|${copyright}")
endfunction()

function(tarvok_owe_notice_of_file work file)
  get_filename_component(real "${file}" REALPATH)
  execute_process(COMMAND dpkg-query --search "${real}" OUTPUT_VARIABLE owner
                  RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REGEX REPLACE "[:,].*" "" package "${owner}")
  if(NOT status EQUAL 0 OR package STREQUAL "")
    message(FATAL_ERROR "${work} (${file}) belongs to no Debian package, so its notice is "
                        "unknown: install it from Debian's packages")
  endif()
  set(copyright "/usr/share/doc/${package}/copyright")
  if(NOT EXISTS "${copyright}")
    message(FATAL_ERROR "The notice of ${work}, ${copyright}, is missing: reinstall ${package}")
  endif()
  execute_process(COMMAND dpkg-query --show "--showformat=\${Version}" "${package}"
                  OUTPUT_VARIABLE version COMMAND_ERROR_IS_FATAL ANY)
  set_property(GLOBAL APPEND PROPERTY TARVOK_NOTICES
               "${work}|package ${package} ${version}|${copyright}")
endfunction()

# Configures packaging/TEMPLATE as packaging/OUTPUT in the build tree, with
# @TARVOK_THIRD_PARTY_WORKS@, the works named, one a line, @TARVOK_NOTICES@, their notices, and
# @TARVOK_UTF8_MARK@, the byte order mark on Windows. Works whose packages state the very same
# text share one copy of it. Called once the whole project is configured
# (cmake_language(DEFER)), when every work has been named.
function(tarvok_write_notices template output)
  foreach(piece IN LISTS TARVOK_STATIC_RUNTIME)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${piece}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    tarvok_owe_notice_of_file("${piece}" "${path}")
  endforeach()
  get_property(entries GLOBAL PROPERTY TARVOK_NOTICES)
  set(TARVOK_THIRD_PARTY_WORKS "")
  set(texts "")
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 work)
    list(GET fields 1 origin)
    list(GET fields 2 copyright)
    string(APPEND TARVOK_THIRD_PARTY_WORKS "  ${work} (${origin})\n")
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 "${copyright}")
    file(READ "${copyright}" text)
    string(SHA256 key "${text}")
    if(NOT DEFINED heading_${key})
      list(APPEND texts ${key})
      set(text_${key} "${text}")
      set(heading_${key} "${work}")
    else()
      string(APPEND heading_${key} ", ${work}")
    endif()
  endforeach()
  set(TARVOK_NOTICES "")
  foreach(key IN LISTS texts)
    string(APPEND TARVOK_NOTICES "---- ${heading_${key}}\n\n${text_${key}}\n")
  endforeach()
  set(newlines "")
  set(TARVOK_UTF8_MARK "")
  if(WIN32)
    # Windows reads its texts with CRLF line ends, and the installer's licence page reads a
    # text as UTF-8 only when it starts with the byte order mark.
    set(newlines NEWLINE_STYLE CRLF)
    string(ASCII 239 187 191 TARVOK_UTF8_MARK)
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/${template}
                 ${PROJECT_BINARY_DIR}/packaging/${output} @ONLY ${newlines})
endfunction()
