#include "survey/directory_survey.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "system/usable_processors.hpp"
#include "text/cell_width.hpp"
#include "text/entry_text.hpp"
#include "text/one_line.hpp"

namespace tarvok::gui {
namespace {

// A pass over every name of a directory waits mostly on memory, the names lying scattered over
// the heap: directories this large are split over the cores, and each part fetches the names
// ahead of the one it is at.
constexpr std::size_t SHARED_FROM = std::size_t{1} << 16;
constexpr std::size_t PREFETCH_DISTANCE = 16;

// How many parts a pass over `count` names is split into: one a processor the program may run
// on.
std::size_t parts_for(std::size_t count) {
    if (count < SHARED_FROM) return 1;
    return std::clamp<std::size_t>(usable_processors(), 1, SURVEY_PARTS_MOST);
}

// The same, for a pass run beside the frames: one processor is left to them.
std::size_t parts_beside_frames(std::size_t count) {
    if (count < SHARED_FROM) return 1;
    const std::size_t others = std::max<std::size_t>(usable_processors(), 2) - 1;
    return std::min(others, SURVEY_PARTS_MOST);
}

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
    LineShaper shaper;
    for (std::size_t i = begin; i < end; ++i) {
        if (i + PREFETCH_DISTANCE < end) {
            __builtin_prefetch(children[i + PREFETCH_DISTANCE].name.data());
        }
        const FileNode& child = children[i];
        const std::string_view name = child.name;
        if (!printable_ascii(name)) part.characters.add_text(one_line(name, buffer));
        part.widest_name = widest.with(child, part.widest_name, shaper);
        if (child.is_dir && child.children.size() >= SURVEYED_APART_FROM) {
            part.large_directories.push_back(i);
        }
    }
}

// In `parts` at once, one a thread, each with a set and a widest of its own.
DirectorySurvey survey_in_parts(const ChildList& children, const GlyphAdvances& advances,
                                std::size_t parts, PartsPool& pool) {
    const CellWidth width(advances);
    const CellWidth::WidestName widest(width);
    const std::size_t count = children.size();
    parts = std::clamp<std::size_t>(parts, 1, std::max<std::size_t>(count, 1));
    std::vector<Part> found(parts);
    pool.run_parts(parts, [&](std::size_t p) {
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
    survey.shaped_with = advances.shared_chain();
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
    // A name beyond printable ASCII may have been measured shaped, with the fonts of the chain.
    const bool shaped_alike = characters.count() == 0 || advances.shapes_alike(shaped_with.get());
    return alike && at == measured_with.size() && shaped_alike;
}

DirectorySurvey survey_directory(const ChildList& children, const GlyphAdvances& advances,
                                 PartsPool& pool) {
    return survey_in_parts(children, advances, parts_for(children.size()), pool);
}

DirectorySurvey survey_beside_frames(const ChildList& children, const GlyphAdvances& advances,
                                     PartsPool& pool) {
    return survey_in_parts(children, advances, parts_beside_frames(children.size()), pool);
}

}  // namespace tarvok::gui
