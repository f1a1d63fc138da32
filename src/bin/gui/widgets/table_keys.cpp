/*
 * Finds the row a key leads to by clamping the old row into the table and then stepping in
 * unsigned arithmetic that cannot wrap.
 */
#include "widgets/table_keys.hpp"

#include <algorithm>

namespace tarvok::gui {

std::size_t moved_selection(std::size_t selected, std::size_t rows, std::size_t page,
                            TableKey key) {
    if (rows == 0) return selected;
    const std::size_t last = rows - 1;
    const std::size_t from = std::min(selected, last);
    // A page of 10 steps 9 rows; pages of 0 or 1 count as 2, so the step is at least 1.
    const std::size_t step = std::max<std::size_t>(page, 2) - 1;
    switch (key) {
        case TableKey::Up:
            return from - std::min<std::size_t>(from, 1);
        case TableKey::Down:
            return std::min(from + 1, last);
        case TableKey::PageUp:
            return from - std::min(from, step);
        case TableKey::PageDown:
            return last - from < step ? last : from + step;
        case TableKey::Home:
            return 0;
        case TableKey::End:
            return last;
    }
    return from;
}

}  // namespace tarvok::gui
