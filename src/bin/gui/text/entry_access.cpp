/*
 * Answers an assistive technology's questions about a directory's entries, either as a table of
 * three-cell rows or as tiles with one name each. The two factory functions pair a child list with
 * the geometry of the moment in an immutable object, so later layout changes don't affect its
 * answers. Text is built only when asked for, from the entry at the given index, while bounds and
 * the shown range come from the stored geometry alone.
 */
#include "text/entry_access.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/size_text.hpp"
#include "base/utf8.hpp"
#include "text/entry_text.hpp"
#include "text/one_line.hpp"

namespace tarvok::gui {
namespace {

// The overlap of both rectangles, or nothing when they don't overlap.
std::optional<AccessRect> clipped(const AccessRect& r, const AccessRect& to) {
    const AccessRect c{std::max(r.min_x, to.min_x), std::max(r.min_y, to.min_y),
                       std::min(r.max_x, to.max_x), std::min(r.max_y, to.max_y)};
    // Equality counts as empty too: a row spanning 20 to 40 against an area that starts at 40 has
    // no height left.
    if (c.min_x >= c.max_x || c.min_y >= c.max_y) return std::nullopt;
    return c;
}

// As a screen reader is told it: valid UTF-8, on one line.
std::string spoken_name(const FileNode& entry) {
    // Invalid bytes are replaced first, so that one_line is given valid text.
    return one_line(to_utf8_lossy(entry.name.view()));
}

class Rows final : public AccessItems {
public:
    Rows(const ChildList& children, const RowPlaces& places)
        : children_(children), places_(places) {}

    [[nodiscard]] std::size_t count() const override { return children_.size(); }

    [[nodiscard]] std::string text(std::size_t item, std::size_t column) const override {
        const FileNode& entry = children_[item];
        switch (column) {
            case 0:
                return spoken_name(entry);
            case 1:
                return format_size(entry.size);
            default:
                return std::string(kind_text(entry.is_dir));
        }
    }

    [[nodiscard]] bool enterable(std::size_t item) const override { return children_[item].is_dir; }

    [[nodiscard]] std::optional<AccessRect> bounds(std::size_t item,
                                                   std::size_t column) const override {
        const float top = places_.first_top + places_.row_height * static_cast<float>(item);
        const auto& edges = places_.column_edges;
        // Four edges bound three cells, so columns 0 to 2 are cells and anything from 3 up means
        // the whole row. This also keeps `column + 1` within the array.
        const bool all = column == ALL || column >= edges.size() - 1;
        const AccessRect row{all ? edges.front() : edges[column], top,
                             all ? edges.back() : edges[column + 1], top + places_.row_height};
        return clipped(row, places_.visible);
    }

    // A half-open range that includes partly visible rows. With first_top -50, row height 20 and a
    // visible area from 0 to 100, the quotients are 2.5 and 7.5, giving {2, 8}, rows 2 to 7.
    [[nodiscard]] std::pair<std::size_t, std::size_t> shown() const override {
        // Default places have a height of zero, which must not reach the divisions below.
        if (places_.row_height <= 0.0f) return {0, 0};
        const float from = (places_.visible.min_y - places_.first_top) / places_.row_height;
        const float to = (places_.visible.max_y - places_.first_top) / places_.row_height;
        // Clamped before the cast, since converting a negative float to an unsigned integer is
        // undefined.
        const auto first = static_cast<std::size_t>(std::max(std::floor(from), 0.0f));
        const auto last = static_cast<std::size_t>(std::max(std::ceil(to), 0.0f));
        return {std::min(first, count()), std::min(last, count())};
    }

    [[nodiscard]] const void* identity() const override { return children_.identity(); }

private:
    ChildList children_;
    RowPlaces places_;
};

class Tiles final : public AccessItems {
public:
    // The count is capped at the list's length, so an index below count() always has an entry.
    Tiles(const ChildList& children, std::size_t tiles, std::vector<AccessRect> rects)
        : children_(children), tiles_(std::min(tiles, children.size())), rects_(std::move(rects)) {}

    [[nodiscard]] std::size_t count() const override { return tiles_; }

    [[nodiscard]] std::string text(std::size_t item, std::size_t) const override {
        return tile_name(children_[item]);
    }

    [[nodiscard]] bool enterable(std::size_t item) const override { return children_[item].is_dir; }

    [[nodiscard]] std::optional<AccessRect> bounds(std::size_t item, std::size_t) const override {
        // There may be fewer rectangles than tiles; a tile without one still has its text but no
        // place.
        if (item >= rects_.size()) return std::nullopt;
        return rects_[item];
    }

    [[nodiscard]] std::pair<std::size_t, std::size_t> shown() const override {
        return {0, std::min(rects_.size(), tiles_)};
    }

    [[nodiscard]] const void* identity() const override { return children_.identity(); }

private:
    ChildList children_;
    std::size_t tiles_;
    std::vector<AccessRect> rects_;
};

}  // namespace

// Name and size are joined because a tile, unlike a row, has no columns to tell them apart.
std::string tile_name(const FileNode& entry) {
    return spoken_name(entry) + ", " + format_size(entry.size);
}

std::shared_ptr<const AccessItems> entry_rows(const FileNode& directory, const RowPlaces& places) {
    return std::make_shared<const Rows>(directory.children, places);
}

std::shared_ptr<const AccessItems> entry_tiles(const FileNode& directory, std::size_t tiles,
                                               std::vector<AccessRect> rects) {
    return std::make_shared<const Tiles>(directory.children, tiles, std::move(rects));
}

}  // namespace tarvok::gui
