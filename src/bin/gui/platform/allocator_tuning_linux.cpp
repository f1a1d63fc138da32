#include <malloc.h>

#include "platform/allocator_tuning.hpp"

namespace tarvok::gui {

// Kept in glibc's fast lists, freed blocks never go back to the system after New Scan; without
// those lists they do, at no measurable cost to a scan.
void return_freed_trees_to_the_system() {
    mallopt(M_MXFAST, 0);
}

}  // namespace tarvok::gui
