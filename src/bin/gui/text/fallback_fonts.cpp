/*
 * Sorts missing characters by the installed font that draws them and loads those fonts' bytes.
 * Each character leads through the catalogue to an index into sources_, which only grows, so
 * remembered indices stay valid between calls.
 */
#include "text/fallback_fonts.hpp"

#include <fstream>
#include <iterator>

namespace tarvok::gui {

FallbackFonts::FallbackFonts() = default;
FallbackFonts::~FallbackFonts() = default;

int FallbackFonts::source_for(char32_t c) {
    if (const auto it = source_of_.find(c); it != source_of_.end()) return it->second;
    const std::optional<InstalledFace> face = catalog_.find(c);
    const int found = face ? source_index({face->file, face->face_index}) : -1;
    // A failed search is stored as -1 too, so the catalogue isn't asked again.
    source_of_.emplace(c, found);
    return found;
}

int FallbackFonts::source_index(Source source) {
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        if (sources_[i].file == source.file && sources_[i].face_index == source.face_index) {
            return static_cast<int>(i);
        }
    }
    sources_.push_back(std::move(source));
    return static_cast<int>(sources_.size() - 1);
}

std::shared_ptr<const std::vector<unsigned char>> FallbackFonts::bytes_of(const std::string& file) {
    auto& slot = files_[file];
    if (!slot) {
        std::ifstream in(file, std::ios::binary);
        // An unreadable file leaves an empty vector in the slot, which is reported as null from
        // then on without reopening it.
        slot = std::make_shared<const std::vector<unsigned char>>(
            std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return slot->empty() ? nullptr : slot;
}

std::vector<FallbackFace> FallbackFonts::resolve(const CharSet& missing) {
    // Parallel to sources_: faces[i] gathers the characters that sources_[i] draws.
    std::vector<FallbackFace> faces(sources_.size());
    missing.for_each([&](char32_t c) {
        const int source = source_for(c);
        if (source < 0) return;
        // source_for may just have added a source, so the list has to catch up before it is
        // indexed.
        if (faces.size() <= static_cast<std::size_t>(source)) faces.resize(sources_.size());
        faces[static_cast<std::size_t>(source)].chars.add(c);
    });
    std::vector<FallbackFace> used;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (faces[i].chars.count() == 0) continue;
        faces[i].data = bytes_of(sources_[i].file);
        faces[i].face_index = sources_[i].face_index;
        // Negative means not read yet. A result of 0, for an unreadable font, is kept and not
        // tried again.
        if (faces[i].data && sources_[i].em_fraction < 0.0f) {
            sources_[i].em_fraction =
                em_fraction(faces[i].data->data(), faces[i].data->size(), faces[i].face_index);
        }
        faces[i].em_fraction = sources_[i].em_fraction;
        if (faces[i].data) used.push_back(std::move(faces[i]));
    }
    return used;
}

}  // namespace tarvok::gui
