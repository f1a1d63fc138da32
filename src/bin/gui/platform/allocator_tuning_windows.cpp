#include "platform/allocator_tuning.hpp"

namespace tarvok::gui {

// The Windows heap decommits large free ranges by itself: nothing to tune.
void return_freed_trees_to_the_system() {}

}  // namespace tarvok::gui
