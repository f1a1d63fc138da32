#pragma once

namespace tarvok::gui {

// A scanned tree is millions of small blocks, freed on another thread than the one that made
// them; New Scan must give that memory back to the system. Called once, first thing
// (platform/allocator_tuning_<system>.cpp).
void return_freed_trees_to_the_system();

}  // namespace tarvok::gui
