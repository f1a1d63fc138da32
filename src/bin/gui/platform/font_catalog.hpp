#pragma once

#include <memory>
#include <optional>
#include <string>

namespace tarvok::gui {

// One face of an installed font file.
struct InstalledFace {
    std::string file;
    int face_index = 0;
};

// The machine's installed fonts in the system's order of preference for sans-serif text:
// fontconfig's on Linux, the fonts folder on Windows (font_catalog_<system>.cpp). Read once, on
// the first question.
class FontCatalog {
public:
    FontCatalog();
    ~FontCatalog();
    FontCatalog(const FontCatalog&) = delete;
    FontCatalog& operator=(const FontCatalog&) = delete;

    // The preferred face that draws `c` at any size in one colour (bitmap-only and colour fonts
    // keep their glyphs in forms the atlas cannot use), or nothing.
    std::optional<InstalledFace> find(char32_t c);

private:
    struct Fonts;
    std::unique_ptr<Fonts> fonts_;
};

}  // namespace tarvok::gui
