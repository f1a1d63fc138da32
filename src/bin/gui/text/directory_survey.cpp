#include "text/directory_survey.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "text/cell_width.hpp"
#include "text/entry_text.hpp"
#include "text/in_parallel.hpp"
#include "text/one_line.hpp"

namespace tarvok::gui {
namespace {

constexpr char32_t FIRST_PRINTABLE = 0x20;
constexpr char32_t LAST_PRINTABLE = 0x7E;
constexpr char32_t ELLIPSIS_CODE_POINT = 0x2026;

// Every character a cell's width can depend on: printable ASCII (sizes, and the names made of
// it), the icons and the space that start a Name cell, the ellipsis of a shortened name, and
// the names' other characters.
template <class Visit>
void for_each_measured(const CharSet& characters, Visit&& visit) {
    for (char32_t c = FIRST_PRINTABLE; c <= LAST_PRINTABLE; ++c) visit(c);
    CharSet rest = characters;
    rest.add_text(entry_icon(true));
    rest.add_text(entry_icon(false));
    rest.add(ELLIPSIS_CODE_POINT);
    rest.for_each(visit);
}

struct Part {
    CharSet characters;
    float widest_name = 0.0f;
    std::vector<std::size_t> large_directories;
};

// One pass over names [begin, end): each is read once, its bytes fetched ahead.
void survey_part(const ChildList& children, std::size_t begin, std::size_t end,
                 const CellWidth::WidestName& widest, Part& part) {
    std::string buffer;
    for (std::size_t i = begin; i < end; ++i) {
        if (i + PREFETCH_DISTANCE < end) {
            __builtin_prefetch(children[i + PREFETCH_DISTANCE].name.data());
        }
        const FileNode& child = children[i];
        const std::string_view name = child.name;
        if (!printable_ascii(name)) part.characters.add_text(one_line(name, buffer));
        part.widest_name = widest.with(child, part.widest_name);
        if (child.is_dir && child.children.size() >= SURVEYED_APART_FROM) {
            part.large_directories.push_back(i);
        }
    }
}

// In `parts` at once, one a thread, each with a set and a widest of its own.
DirectorySurvey survey_in_parts(const ChildList& children, const GlyphAdvances& advances,
                                std::size_t parts) {
    const CellWidth width(advances);
    const CellWidth::WidestName widest(width);
    const std::size_t count = children.size();
    parts = std::clamp<std::size_t>(parts, 1, std::max<std::size_t>(count, 1));
    std::vector<Part> found(parts);
    in_parallel(parts, [&](std::size_t p) {
        survey_part(children, count * p / parts, count * (p + 1) / parts, widest, found[p]);
    });
    DirectorySurvey survey;
    for (const Part& part : found) {
        part.characters.for_each([&](char32_t c) { survey.characters.add(c); });
        survey.widest_name = std::max(survey.widest_name, part.widest_name);
        survey.large_directories.insert(survey.large_directories.end(),
                                        part.large_directories.begin(),
                                        part.large_directories.end());
    }
    survey.widest_size = width.widest_size_cell(children);
    for_each_measured(survey.characters,
                      [&](char32_t c) { survey.measured_with.push_back(advances.advance(c)); });
    return survey;
}

}  // namespace

bool DirectorySurvey::measured_alike(const GlyphAdvances& advances) const {
    std::size_t at = 0;
    bool alike = true;
    for_each_measured(characters, [&](char32_t c) {
        alike = alike && at < measured_with.size() && measured_with[at] == advances.advance(c);
        ++at;
    });
    return alike && at == measured_with.size();
}

DirectorySurvey survey_directory(const ChildList& children, const GlyphAdvances& advances) {
    return survey_in_parts(children, advances, parts_for(children.size()));
}

DirectorySurvey survey_beside_frames(const ChildList& children, const GlyphAdvances& advances) {
    return survey_in_parts(children, advances, parts_beside_frames(children.size()));
}

}  // namespace tarvok::gui
