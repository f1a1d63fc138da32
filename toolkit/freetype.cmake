# FreeType for the atlas builder and the font coverage reader, as the target tarvok_freetype.
# Linux has the system's library (libfreetype-dev); a target system without one builds it here
# from Debian's source package instead.
find_package(Freetype REQUIRED)
add_library(tarvok_freetype INTERFACE)
target_link_libraries(tarvok_freetype INTERFACE Freetype::Freetype)
