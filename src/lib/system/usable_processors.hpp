#pragma once

namespace tarvok {

// How many processors this process may run on, at least one: fewer than the machine has where
// the system confines it to some (Linux: its affinity, as taskset or a container's set of
// processors gives it; Windows: its affinity mask). One walker per processor only takes turns
// beyond that.
unsigned usable_processors();

}  // namespace tarvok
