#pragma once

#include <cstddef>

namespace tarvok::gui {

// Keys that move the selection through the rows of a table.
enum class TableKey { Up, Down, PageUp, PageDown, Home, End };

// The row `key` moves the selection to from `selected`, among `rows` rows of which `page` are in
// view at once: one row up or down, a page less one row (so that a row of the last page stays in
// sight), the first or the last, never past either end. With no rows the selection is kept; a
// selection past the end (nothing selected) moves as if from the last row.
std::size_t moved_selection(std::size_t selected, std::size_t rows, std::size_t page, TableKey key);

}  // namespace tarvok::gui
