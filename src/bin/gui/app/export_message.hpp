#pragma once

#include <string>
#include <string_view>

#include "export/csv_export.hpp"

namespace tarvok::gui {

// The line added below the reason when an export written into the earlier one failed midway.
inline constexpr std::string_view EARLIER_EXPORT_OVERWRITTEN =
    "The earlier export was overwritten and is incomplete.";

// What the "Message" window says about an export: where the file went, or why it is not there,
// and what became of the earlier export where that was lost.
std::string export_message(const ExportOutcome& outcome);

}  // namespace tarvok::gui
