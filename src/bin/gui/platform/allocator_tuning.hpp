#pragma once

namespace tarvok::gui {

// A scanned tree is millions of small blocks, freed on another thread than the one that made
// them; New Scan must give that memory back to the system. Called once, first thing
// (platform/allocator_tuning_<system>.cpp).
void return_freed_trees_to_the_system();

// Hands what the allocator keeps free back to the system, taking each of its locks in turn,
// briefly: whenever the window stops drawing, and once a dropped tree has been freed, on the
// thread that freed it (which may end after the window has come to rest).
void give_back_free_memory();

}  // namespace tarvok::gui
