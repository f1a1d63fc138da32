#include "platform/allocator_tuning.hpp"

namespace tarvok::gui {

// The Windows heap decommits large free ranges by itself, as they are freed: nothing to tune,
// nothing left to give back later.
void return_freed_trees_to_the_system() {}

void give_back_free_memory() {}

}  // namespace tarvok::gui
