#pragma once

#include <windows.h>

#include "walk/listing.hpp"

namespace tarvok {

// Adds one entry of a FindFirstFileExW listing to `listing`, unless it is hidden: its name kept
// raw (name_from_wide), for opening it again and telling it apart from its siblings, and its
// kind and length as the listing gives them (is_walked_directory). Apart from the reader so
// that tests can hand it names no disk there can hold.
void add_found(Listing& listing, const WIN32_FIND_DATAW& found);

}  // namespace tarvok
