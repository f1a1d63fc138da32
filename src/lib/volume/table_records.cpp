#include "volume/table_records.hpp"

#include <algorithm>

#include "base/path_rules.hpp"
#include "base/utf16.hpp"
#include "ntfs/le_bytes.hpp"
#include "system/file_attributes.hpp"

namespace tarvok {

TableRecords::TableRecords(std::uint64_t record_count, std::uint64_t folder_record)
    : folder(folder_record < record_count ? static_cast<std::uint32_t>(folder_record) : NONE),
      records(record_count) {
    // About one long name of some twenty bytes per record in use.
    links.reserve(record_count / 2);
    names.reserve(record_count * 10);
}

void TableRecords::take(std::uint64_t number, const ntfs::FileRecord& record) {
    if (number >= records.size()) return;
    const auto n = static_cast<std::uint32_t>(number);
    if (record.base != 0) {
        const std::uint64_t base = ntfs::record_number(record.base);
        if (base >= records.size() || base == number) return;
        Extension extension{static_cast<std::uint32_t>(base),
                            ntfs::record_sequence(record.base),
                            record.has_data,
                            record.is_reparse_point,
                            record.reparse_tag,
                            record.data_size,
                            static_cast<std::uint32_t>(links.size()),
                            0};
        add_names(extension.base, record);
        extension.end_link = static_cast<std::uint32_t>(links.size());
        if (extension.has_data || extension.is_reparse_point ||
            extension.first_link != extension.end_link) {
            extensions.push_back(extension);
        }
        return;
    }
    Record& r = records[n];
    r.sequence = record.sequence;
    r.size = record.has_data ? record.data_size : 0;
    r.flags = TAKEN;
    if (record.has_data) r.flags |= HAS_DATA;
    if (record.has_attribute_list) r.flags |= HAS_LIST;
    if (record.is_reparse_point) r.flags |= REPARSE;
    if (record.is_directory) {
        r.flags |= DIRECTORY;
        const std::uint32_t attributes =
            ATTRIBUTE_DIRECTORY | (record.is_reparse_point ? ATTRIBUTE_REPARSE_POINT : 0);
        if (is_walked_directory(attributes, record.reparse_tag)) r.flags |= WALKED;
    }
    const auto first = static_cast<std::uint32_t>(links.size());
    r.first_link = add_names(n, record);
    classify(n, first, static_cast<std::uint32_t>(links.size()));
}

namespace {

bool has_unpaired_surrogate(const std::uint8_t* utf16le, std::size_t units) {
    const auto unit = [utf16le](std::size_t i) {
        return static_cast<unsigned>(utf16le[2 * i] | (utf16le[2 * i + 1] << 8));
    };
    for (std::size_t i = 0; i < units; ++i) {
        const unsigned u = unit(i);
        if (u < 0xD800 || u > 0xDFFF) continue;
        if (u > 0xDBFF || i + 1 == units) return true;
        const unsigned next = unit(i + 1);
        if (next < 0xDC00 || next > 0xDFFF) return true;
        ++i;
    }
    return false;
}

}  // namespace

std::uint32_t TableRecords::add_names(std::uint32_t child, const ntfs::FileRecord& record) {
    std::uint32_t first = NONE;
    for (std::size_t i = 0; i < record.name_count; ++i) {
        const ntfs::RecordName& name = record.names[i];
        if (name.name_space == ntfs::NameSpace::Dos) continue;  // an alias of a long name
        const std::uint64_t parent = ntfs::record_number(name.parent);
        // A name is 255 units at most; offsets stay 32-bit, as no real table comes near.
        if (parent >= records.size() || names.size() > UINT32_MAX - 1024) continue;
        const std::size_t offset = names.size();
        if (has_unpaired_surrogate(name.utf16, name.length))
            unpaired_links.push_back(static_cast<std::uint32_t>(links.size()));
        append_utf16le_as_utf8(names, name.utf16, name.length);
        if (first == NONE) first = static_cast<std::uint32_t>(links.size());
        links.push_back({child, static_cast<std::uint32_t>(parent),
                         static_cast<std::uint32_t>(offset),
                         static_cast<std::uint16_t>(names.size() - offset),
                         ntfs::record_sequence(name.parent)});
    }
    return first;
}

// Decides what can be decided of record `number` now that it is taken: whether it is a
// directory inside the folder, and whether it is an entry to count.
void TableRecords::classify(std::uint32_t number, std::uint32_t first, std::uint32_t end) {
    Record& r = records[number];
    const bool directory = (r.flags & DIRECTORY) != 0;
    if (number == folder) {
        r.place = INSIDE;
        latest_directory_ = number;
        return;
    }
    if (number < ntfs::FIRST_USER_RECORD) {
        r.place = OUTSIDE;  // the volume's own files are in no listing
        return;
    }
    // Whether the link's directory is known, and whether the entry is in it inside the folder.
    const auto look = [&](const Link& link, bool& known) {
        const Record& parent = records[link.parent];
        known = (parent.flags & TAKEN) != 0 && parent.place != UNKNOWN;
        return known && parent.place == INSIDE && parent.sequence == link.parent_sequence &&
               link.parent != number && !is_hidden_name(name(link));
    };
    bool known = false;
    if (!directory) {
        for (std::uint32_t i = first; i < end; ++i) files_inside_ += look(links[i], known);
        return;
    }
    // A directory is one entry, by its first long name. One whose attributes go on in other
    // records may turn out to be a junction: decided at the end.
    if (first == end) {
        r.place = OUTSIDE;
        return;
    }
    const bool inside = look(links[first], known);
    const bool certain = (r.flags & HAS_LIST) == 0;
    if (inside && certain && (r.flags & WALKED) != 0) {
        r.place = INSIDE;
        latest_directory_ = number;
    } else if (inside && certain) {
        r.place = OUTSIDE;  // a link or junction: an entry of its own, its contents elsewhere
        ++files_inside_;
    } else if (known && !inside) {
        r.place = OUTSIDE;
    }
}

std::optional<std::uint32_t> TableRecords::latest_directory() const {
    if (latest_directory_ == NONE) return std::nullopt;
    return latest_directory_;
}

std::string TableRecords::path_inside(std::uint32_t directory, std::string_view root_path) const {
    std::vector<std::string_view> parts;
    // Each directory inside was found so from its parent, so the chain ends at the folder; the
    // bound only guards that promise.
    for (std::uint32_t at = directory; at != folder && parts.size() < records.size();) {
        const std::uint32_t link = records[at].first_link;
        if (link == NONE) break;
        parts.push_back(name(links[link]));
        at = links[link].parent;
    }
    std::string path(root_path);
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) path = join_path(path, *part);
    return path;
}

}  // namespace tarvok
