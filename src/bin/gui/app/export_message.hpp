#pragma once

#include <string>

#include "export/csv_export.hpp"

namespace tarvok::gui {

// What the "Message" window says about an export: where the file went, or why it is not there.
std::string export_message(const ExportOutcome& outcome);

}  // namespace tarvok::gui
