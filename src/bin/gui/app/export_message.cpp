#include "app/export_message.hpp"

#include "base/utf8.hpp"
#include "text/icons.hpp"
#include "text/one_line.hpp"

namespace tarvok::gui {

std::string export_message(const ExportOutcome& outcome) {
    if (!outcome) {
        std::string text = std::string(icon::ERROR) + " Export failed:\n" + outcome.error().text;
        if (outcome.error().earlier_export_overwritten) {
            text += '\n';
            text += EARLIER_EXPORT_OVERWRITTEN;
        }
        return text;
    }
    // The path takes a line of its own, whatever bytes its folder's name holds.
    return std::string(icon::EXPORT_SUCCESS) + " Export successful!\n\nSaved to:\n" +
           one_line(to_utf8_lossy(outcome.value()));
}

}  // namespace tarvok::gui
