/*
 * Finds a font for a character by opening the files of the Windows fonts folder with FreeType. The
 * first find calls load, which lists and ranks the files and records one Face for each face in
 * them; draws opens a face when first asked about it and keeps it if usable. As find stops at the
 * first face that has the character, faces further down stay closed until some character gets that
 * far.
 */
#include <windows.h>
// After windows.h, which they need.
#include <shlobj.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cwctype>
#include <string_view>
#include <vector>

#include "platform/font_catalog.hpp"
#include "system/long_path.hpp"

namespace tarvok::gui {
namespace {

// Windows' own fonts for the scripts the embedded fonts lack, tried before the rest of the
// folder in this order: the interface font, then CJK, Indic, Thai and symbols.
constexpr std::array<std::wstring_view, 12> PREFERRED = {
    L"segoeui.ttf",  L"arial.ttf",  L"msyh.ttc",     L"yugothm.ttc", L"malgun.ttf", L"nirmala.ttf",
    L"leelawui.ttf", L"tahoma.ttf", L"seguisym.ttf", L"ebrima.ttf",  L"gadugi.ttf", L"simsun.ttc"};

// PREFERRED and the suffixes are spelt in lower case, while the folder may hold names like
// ARIAL.TTF, so names are folded before either comparison.
std::wstring lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

std::wstring fonts_folder() {
    wchar_t* path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Fonts, 0, nullptr, &path))) folder = path;
    // Runs after a failure as well, since CoTaskMemFree accepts null.
    CoTaskMemFree(path);
    return folder;
}

// The font files of the folder, preferred ones first, the rest by name.
std::vector<std::wstring> font_files(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = lower(found.cFileName);
        if (name.ends_with(L".ttf") || name.ends_with(L".otf") || name.ends_with(L".ttc")) {
            names.push_back(name);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // A name not in PREFERRED gets the array's size, 12, as its rank and so sorts behind the
    // preferred ones. For example arial.ttf has rank 1, while calibri.ttf and verdana.ttf both
    // have 12 and are then ordered by name.
    const auto rank = [](const std::wstring& name) {
        const auto it = std::find(PREFERRED.begin(), PREFERRED.end(), name);
        return static_cast<std::size_t>(it - PREFERRED.begin());
    };
    std::sort(names.begin(), names.end(), [&](const std::wstring& a, const std::wstring& b) {
        return std::pair(rank(a), a) < std::pair(rank(b), b);
    });
    for (std::wstring& name : names) name = folder + L"\\" + name;
    return names;
}

}  // namespace

struct FontCatalog::Fonts {
    struct Face {
        InstalledFace where;
        FT_Face face = nullptr;  // null: not opened yet, or not usable
        // Tells a face not opened yet from one that was refused, so an unusable file is not opened
        // again for every character.
        bool tried = false;
    };
    FT_Library library = nullptr;
    std::vector<Face> faces;

    // Faces are closed before the library, because FT_Done_FreeType destroys the faces it still
    // has and would leave these pointers dangling.
    ~Fonts() {
        for (Face& f : faces) {
            if (f.face) FT_Done_Face(f.face);
        }
        if (library) FT_Done_FreeType(library);
    }

    // Every face of every file, each opened only when first asked about.
    void load() {
        if (FT_Init_FreeType(&library) != 0) return;
        const std::wstring folder = fonts_folder();
        if (folder.empty()) return;
        for (const std::wstring& file : font_files(folder)) {
            const std::string path = from_wide(file);
            FT_Face probe = nullptr;
            // Index -1 only asks how many faces the file holds. A .ttc collection with three gives
            // entries 0, 1 and 2 below; a file FreeType cannot read is skipped.
            if (FT_New_Face(library, path.c_str(), -1, &probe) != 0) continue;
            const FT_Long count = probe->num_faces;
            FT_Done_Face(probe);
            for (FT_Long i = 0; i < count; ++i) faces.push_back({{path, static_cast<int>(i)}});
        }
    }

    bool draws(Face& f, char32_t c) {
        if (!f.tried) {
            f.tried = true;
            FT_Face face = nullptr;
            if (FT_New_Face(library, f.where.file.c_str(), f.where.face_index, &face) != 0)
                return false;
            if (!FT_IS_SCALABLE(face) || FT_HAS_COLOR(face)) {
                FT_Done_Face(face);
                return false;
            }
            f.face = face;
        }
        // Glyph index 0 stands for a missing character, so only a non-zero index means the face
        // can draw `c`.
        return f.face && FT_Get_Char_Index(f.face, c) != 0;
    }
};

FontCatalog::FontCatalog() = default;
FontCatalog::~FontCatalog() = default;

std::optional<InstalledFace> FontCatalog::find(char32_t c) {
    if (!fonts_) {
        fonts_ = std::make_unique<Fonts>();
        fonts_->load();
    }
    for (Fonts::Face& face : fonts_->faces) {
        if (fonts_->draws(face, c)) return face.where;
    }
    return std::nullopt;
}

}  // namespace tarvok::gui
