/*
 * Turns raw names into text, choosing the decoder by the rules' name encoding.
 */
#include "base/raw_name.hpp"

#include "base/utf8.hpp"
#include "base/wtf8.hpp"

namespace tarvok {

std::string raw_name_text(std::string_view raw, OsRules rules) {
    return rules == OsRules::Windows ? wtf8_to_utf8_lossy(raw) : to_utf8_lossy(raw);
}

}  // namespace tarvok
