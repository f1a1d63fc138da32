#pragma once

#include <malloc.h>

namespace tarvok::gui {

// A scanned tree is millions of small blocks, freed on another thread than the one that made
// them. Kept in the allocator's fast lists they never go back to the system after New Scan;
// without those lists they do, at no measurable cost to a scan. Called once, first thing.
inline void return_freed_trees_to_the_system() {
    mallopt(M_MXFAST, 0);
}

}  // namespace tarvok::gui
