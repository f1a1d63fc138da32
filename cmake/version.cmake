# The version is written once, in project(); the window's label, the package, the desktop
# metadata, the manual page and the Windows version resources are all made from it.

# The day this version was released: the AppStream release, the manual page, the changelog.
set(TARVOK_RELEASE_DATE 2026-12-16)
# Windows version resources (FILEVERSION, PRODUCTVERSION) take the version as four numbers;
# the application manifest and the installer's properties as four numbers with dots.
set(TARVOK_VERSION_WINDOWS
    "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(TARVOK_VERSION_WINDOWS_DOTTED
    "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")

# Headers made from the version live in the build tree, under the same relative names as the
# sources beside them; the window's target adds this folder to its include path.
set(TARVOK_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/src/bin/gui/views/version.hpp.in
               ${TARVOK_GENERATED_DIR}/views/version.hpp @ONLY)
