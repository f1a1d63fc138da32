# The Windows build's tests, run under wine here: GoogleTest built with the cross compiler from
# Debian's googletest sources, and the engine tests that need no POSIX system calls, with the
# ones written for Windows alone; the manifest, resources and notices of the program as it
# ships; and the journeys through the real window (the program's, the installer's), which
# drive the program under wine and Xvfb from scripts/test-windows.sh.
set(TARVOK_GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH "Debian's googletest sources")
set(INSTALL_GTEST OFF)
set(BUILD_GMOCK OFF)
add_subdirectory(${TARVOK_GOOGLETEST_SOURCES} googletest EXCLUDE_FROM_ALL SYSTEM)

# The engine tests that hold POSIX paths or make their fixtures with POSIX calls stay with the
# Linux build; the rules of both systems are checked in os_rules_test on each.
set(PORTABLE_TESTS size_text_test treemap_layout_test os_rules_test utf8_test wtf8_test
    raw_name_test recycling_pool_test reader_count_test ntfs_record_test
    executor_test)
set(tests "")
foreach(src ${CORE_TESTS})
  get_filename_component(name ${src} NAME_WE)
  if(name IN_LIST PORTABLE_TESTS OR name MATCHES "_windows_test$")
    list(APPEND tests ${src})
  endif()
endforeach()
add_executable(tarvok_core_tests ${tests})
# The engine tests reach its own headers too, not only the public ones.
target_include_directories(tarvok_core_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support
                                                     ${PROJECT_SOURCE_DIR}/src/lib)
target_link_libraries(tarvok_core_tests PRIVATE tarvok_core gtest_main tarvok_warnings)
# Links for the start folder's check, made the POSIX way before the tests run.
set(TARVOK_LINK_FIXTURE ${CMAKE_BINARY_DIR}/link-fixture)
add_test(NAME windows_link_fixture
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine/make_links.sh ${TARVOK_LINK_FIXTURE})
set_tests_properties(windows_link_fixture PROPERTIES FIXTURES_SETUP windows_links LABELS core)
# Listed when ctest runs rather than at build time, so that a build needs no wine.
gtest_discover_tests(tarvok_core_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 300
                     PROPERTIES LABELS core FIXTURES_REQUIRED windows_links
                                ENVIRONMENT TARVOK_LINK_FIXTURE=${TARVOK_LINK_FIXTURE})

# Text laid out for drawing and ordered by direction through Uniscribe, against the table the
# Linux build checks FriBidi with.
if(TARVOK_BUILD_GUI)
  file(GLOB SHAPING_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/shaping/*.cpp)
  list(FILTER SHAPING_TESTS EXCLUDE REGEX "_linux_test\\.cpp$")
  add_executable(tarvok_shaping_tests ${SHAPING_TESTS})
  target_link_libraries(tarvok_shaping_tests PRIVATE tarvok_gui gtest_main tarvok_warnings)
  gtest_discover_tests(tarvok_shaping_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 300
                       PROPERTIES LABELS core)
endif()

# The program with its record of where widgets were laid out, as the Linux window tests use it,
# for the journey under wine (tests/wine/journey_test.sh).
if(TARVOK_BUILD_GUI)
  add_executable(tarvok-scan-probed ${CMAKE_CURRENT_SOURCE_DIR}/window/probed_main.cpp)
  target_link_libraries(tarvok-scan-probed PRIVATE tarvok_gui tarvok_warnings)
  set_target_properties(tarvok-scan-probed PROPERTIES WIN32_EXECUTABLE ON)
  tarvok_add_windows_manifest(tarvok-scan-probed)  # started as the program is
endif()
if(TARVOK_BUILD_GUI)
  # The manifest Windows reads when it starts the program, as built into it.
  add_test(NAME windows_manifest
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine/manifest_test.sh $<TARGET_FILE:tarvok-scan>)
  set_tests_properties(windows_manifest PROPERTIES LABELS core)
  # The program as it ships: its icon named for GLFW, its copyright line, stripped, with its
  # debug data beside it.
  add_test(NAME windows_shipped_program
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine/shipped_program_test.sh
            $<TARGET_FILE:tarvok-scan> ${CMAKE_OBJCOPY} ${CMAKE_OBJDUMP})
  set_tests_properties(windows_shipped_program PROPERTIES LABELS core)
  # Every work of others the static link built into the program (the toolkit, FreeType, the
  # compiler's runtime) and every embedded font has its notice in the copyright.txt that the
  # zip and the installer carry.
  add_test(NAME windows_notices
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install/notices_test.sh
            $<TARGET_FILE:tarvok-scan>.map ${CMAKE_BINARY_DIR}
            ${CMAKE_BINARY_DIR}/packaging/copyright.txt)
  set_tests_properties(windows_notices PROPERTIES LABELS core)

  # The installer's journey: a second installer, of the next version, shows the upgrade.
  add_executable(tarvok_shell_helper ${CMAKE_CURRENT_SOURCE_DIR}/wine/shell_helper.cpp)
  target_link_libraries(tarvok_shell_helper PRIVATE ole32 uuid tarvok_warnings)
  target_link_options(tarvok_shell_helper PRIVATE -municode)
  math(EXPR next_patch "${PROJECT_VERSION_PATCH} + 1")
  set(next_version "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${next_patch}")
  set(next_installer ${CMAKE_CURRENT_BINARY_DIR}/tarvok-scan-${next_version}-win64-setup.exe)
  tarvok_add_windows_installer(tarvok_next_installer tarvok-scan ${next_version}
                               ${next_installer})
  add_test(NAME wine_installer
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine/installer_test.sh
            ${PROJECT_BINARY_DIR}/packaging/tarvok-scan-${PROJECT_VERSION}-win64-setup.exe
            ${next_installer} $<TARGET_FILE:tarvok-scan> $<TARGET_FILE:tarvok-scan-probed>
            $<TARGET_FILE:tarvok_shell_helper> ${CMAKE_BINARY_DIR}/window-artifacts)
  set_tests_properties(wine_installer PROPERTIES LABELS window TIMEOUT 900 RUN_SERIAL ON)

  add_test(NAME wine_journey
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine/journey_test.sh
            $<TARGET_FILE:tarvok-scan-probed> ${CMAKE_BINARY_DIR}/window-artifacts)
  set_tests_properties(wine_journey PROPERTIES LABELS window TIMEOUT 600 RUN_SERIAL ON)
endif()

# A volume's file table read end to end under wine, from an NTFS image mapped as a raw device
# and, mounted through ntfs-3g, as a drive (tests/wine/file_table_test.sh).
if(TARVOK_BUILD_BENCH)
  add_test(NAME wine_file_table
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine/file_table_test.sh $<TARGET_FILE:scan_bench>)
  set_tests_properties(wine_file_table PROPERTIES LABELS core TIMEOUT 600 SKIP_RETURN_CODE 77)
endif()
