/*
 * Turns a volume's raw bytes into the list of byte extents its file table occupies. locate_table
 * settles the geometry, reads the table's first record at the cluster the geometry names, and
 * takes the extents in that record's unnamed data attributes. When the record also has an
 * attribute list, extension records are read through those first extents, so the own record must
 * be collected before them. byte_extents comes last because it needs all the extents to order
 * them, check that they join up and cut them to the records written. A failure on the way ends the
 * search with a text saying why, and no partial layout is returned.
 */
#include "ntfs/table_location.hpp"

#include <algorithm>
#include <set>

#include "ntfs/attribute_list.hpp"
#include "ntfs/cluster_runs.hpp"
#include "ntfs/file_record.hpp"
#include "ntfs/le_bytes.hpp"

namespace tarvok::ntfs {
namespace {

using Bytes = std::vector<std::uint8_t>;
template <class T>
using Outcome = Expected<T, std::string>;

constexpr std::size_t BOOT_READ = 4096;  // a whole sector on every sector size known
// An attribute list holds a few entries per extent; no real one comes near this.
constexpr std::uint64_t MAX_LIST_BYTES = 1u << 20;

// One extent of the table's unnamed data stream, as a record holds it.
struct DataExtent {
    // Its lowest VCN places the extent within the table; the sizes are taken only from the extent
    // that starts at VCN 0.
    NonResident header;
    std::vector<ClusterRun> runs;
};

std::string read_failure(int error) {
    return "the volume could not be read (system error " + std::to_string(error) + ")";
}

Outcome<Bytes> read_bytes(ByteSource& volume, std::uint64_t offset, std::size_t length) {
    Bytes bytes(length);
    if (const int error = volume.read(offset, bytes)) return read_failure(error);
    return bytes;
}

// Bytes [offset, offset + length) of an attribute whose clusters `runs` map (sorted by VCN).
Outcome<Bytes> read_mapped(ByteSource& volume, const VolumeGeometry& geometry,
                           const std::vector<ClusterRun>& runs, std::uint64_t offset,
                           std::size_t length) {
    // Whole clusters are read and trimmed afterwards, since the source takes only sector
    // multiples. With 4096-byte clusters, 1024 bytes at offset 30720 lie in cluster 7 alone: it is
    // read whole, 2048 bytes are dropped from its front and 1024 kept. `length` must not be 0, or
    // the subtraction below would count back past the offset.
    const std::uint64_t cluster = geometry.bytes_per_cluster;
    const std::uint64_t first = offset / cluster;
    const std::uint64_t last = (offset + length - 1) / cluster;
    Bytes bytes((last - first + 1) * cluster);
    for (std::uint64_t vcn = first; vcn <= last;) {
        // Subtracting instead of adding the run's start and length keeps the test free of
        // overflow; the first comparison makes sure the subtraction does not wrap.
        const auto run = std::find_if(runs.begin(), runs.end(), [vcn](const ClusterRun& r) {
            return vcn >= r.vcn && vcn - r.vcn < r.length;
        });
        if (run == runs.end() || run->sparse) return std::string("the file table is not mapped");
        // As much as this run and the request share, so that a range crossing several runs takes
        // one read for each.
        const std::uint64_t count = std::min(run->vcn + run->length, last + 1) - vcn;
        const std::uint64_t lcn = run->lcn + (vcn - run->vcn);
        if (lcn + count > geometry.total_clusters)
            return std::string("the file table is not mapped");
        std::span<std::uint8_t> into(bytes.data() + (vcn - first) * cluster, count * cluster);
        if (const int error = volume.read(lcn * cluster, into)) return read_failure(error);
        vcn += count;
    }
    // Drops what precedes `offset` in its first cluster; the resize then drops what follows the
    // range in its last.
    bytes.erase(bytes.begin(),
                bytes.begin() + static_cast<std::ptrdiff_t>(offset - first * cluster));
    bytes.resize(length);
    return bytes;
}

// Adds the extents of the unnamed data stream a record holds; false when one is malformed.
bool collect_extents(std::span<const std::uint8_t> record, std::vector<DataExtent>& out) {
    AttributeCursor cursor(record);
    Attribute attribute;
    while (cursor.next(attribute)) {
        // A named data attribute is a separate stream, whose clusters are no part of the table.
        if (attribute.type != AttributeType::Data || attribute.name_length != 0) continue;
        std::optional<std::vector<ClusterRun>> runs = decode_runs(attribute);
        if (!runs) return false;
        out.push_back({*read_non_resident(attribute), std::move(*runs)});
    }
    // The cursor stops the same way at the end marker and at a bad attribute, so only this tells
    // them apart. Extents added before the bad one stay in `out`; callers give up on false.
    return !cursor.malformed();
}

// The value of the table record's attribute list, which may itself lie in clusters elsewhere.
Outcome<Bytes> attribute_list_value(ByteSource& volume, const VolumeGeometry& geometry,
                                    std::span<const std::uint8_t> record) {
    AttributeCursor cursor(record);
    Attribute attribute;
    while (cursor.next(attribute)) {
        if (attribute.type != AttributeType::AttributeList) continue;
        if (attribute.resident) return Bytes(attribute.value.begin(), attribute.value.end());
        const std::optional<NonResident> header = read_non_resident(attribute);
        const std::optional<std::vector<ClusterRun>> runs = decode_runs(attribute);
        // The list is read from its start, so its first extent has to be the one at hand. The size
        // comes from the disk and decides how much memory is allocated, hence the limit.
        if (!header || !runs || header->lowest_vcn != 0 || header->data_size > MAX_LIST_BYTES) {
            break;
        }
        // An empty list has no last byte, which read_mapped needs to work out its last cluster.
        if (header->data_size == 0) return Bytes();
        return read_mapped(volume, geometry, *runs, 0, header->data_size);
    }
    return std::string("the file table's attribute list is malformed");
}

// Reads record `number` of the table through the extents known so far and checks it is one of
// the table's own.
Outcome<Bytes> read_table_record(ByteSource& volume, const VolumeGeometry& geometry,
                                 const std::vector<ClusterRun>& runs, std::uint64_t number,
                                 std::uint64_t base) {
    const std::size_t size = geometry.bytes_per_record;
    Outcome<Bytes> bytes = read_mapped(volume, geometry, runs, number * size, size);
    if (!bytes) return bytes;
    FileRecord record;
    // Fixups are applied in place, so the bytes returned are ready for an AttributeCursor.
    // Comparing the whole base reference, sequence number included, turns away a record that
    // belongs to another file or to an earlier use of the base record.
    if (read_file_record(bytes.value(), record) != RecordStatus::InUse || record.base != base) {
        return std::string("a record of the file table's own is not in order");
    }
    return bytes;
}

std::vector<ClusterRun> all_runs(const std::vector<DataExtent>& extents) {
    std::vector<ClusterRun> runs;
    for (const DataExtent& extent : extents)
        runs.insert(runs.end(), extent.runs.begin(), extent.runs.end());
    return runs;
}

// The extents in VCN order, checked to follow one another from VCN 0 with nothing sparse, as
// byte extents of the volume covering `clusters` clusters.
Outcome<std::vector<ByteExtent>> byte_extents(std::vector<DataExtent>& extents,
                                              const VolumeGeometry& geometry,
                                              std::uint64_t clusters) {
    // Extents arrive in the order their records were read, which need not be table order.
    std::sort(extents.begin(), extents.end(), [](const DataExtent& a, const DataExtent& b) {
        return a.header.lowest_vcn < b.header.lowest_vcn;
    });
    std::vector<ByteExtent> out;
    std::uint64_t vcn = 0;
    for (const DataExtent& extent : extents) {
        // `vcn` is where the extents so far end, so this also refuses an overlap or an extent
        // collected twice. After one covering VCNs 0 to 99, the next must start at 100.
        if (extent.header.lowest_vcn != vcn) return std::string("the file table has a gap");
        for (const ClusterRun& run : extent.runs) {
            if (run.sparse || run.lcn + run.length > geometry.total_clusters) {
                return std::string("the file table lies outside the volume");
            }
            vcn += run.length;
            const std::uint64_t offset = run.lcn * geometry.bytes_per_cluster;
            const std::uint64_t length = run.length * geometry.bytes_per_cluster;
            // Runs that touch on the volume become one extent: with 4096-byte clusters, 4 clusters
            // at LCN 100 and 2 at LCN 104 give 24576 bytes at offset 409600.
            if (!out.empty() && out.back().offset + out.back().length == offset) {
                out.back().length += length;
            } else {
                out.push_back({offset, length});
            }
        }
    }
    if (vcn < clusters) return std::string("the file table is shorter than its length");
    // Only what holds records written so far is read.
    std::uint64_t keep = clusters * geometry.bytes_per_cluster;
    // `keep` is what is still wanted from extent i on. For extents of 8 and 4 clusters with 10
    // wanted, the first leaves 2, the second is cut to 2, and later ones are dropped.
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i].length >= keep) {
            out[i].length = keep;
            out.resize(i + 1);
            break;
        }
        keep -= out[i].length;
    }
    return out;
}

Outcome<VolumeGeometry> geometry_of(ByteSource& volume,
                                    const std::optional<VolumeGeometry>& known) {
    // A geometry from the system spares reading the boot sector, but only when its layout is one
    // this code knows.
    if (known && is_known_layout(*known)) return *known;
    Outcome<Bytes> boot = read_bytes(volume, 0, BOOT_READ);
    if (!boot) return boot.error();
    return read_boot_sector(boot.value());
}

// Adds the extents held by the records the table's own record lists in its attribute list;
// returns how many records those are.
Outcome<std::size_t> add_listed_extents(ByteSource& volume, const VolumeGeometry& geometry,
                                        std::span<const std::uint8_t> own,
                                        std::uint64_t own_reference,
                                        std::vector<DataExtent>& extents) {
    Outcome<Bytes> list_bytes = attribute_list_value(volume, geometry, own);
    if (!list_bytes) return list_bytes.error();
    const auto list = read_attribute_list(list_bytes.value());
    if (!list) return std::string("the file table's attribute list is malformed");
    // The records holding the rest lie where the table's own record already maps.
    const std::vector<ClusterRun> runs = all_runs(extents);
    std::set<std::uint64_t> read;
    for (const AttributeListEntry& entry : *list) {
        const std::uint64_t number = record_number(entry.record);
        // The own record's extents are already collected. An extension's are all taken on its
        // first visit, so a second listing of the same record must be skipped, or its extents
        // would appear twice and byte_extents would fail.
        if (entry.type != AttributeType::Data || entry.name_length != 0 || number == TABLE_RECORD ||
            !read.insert(number).second) {
            continue;
        }
        Outcome<Bytes> extension = read_table_record(volume, geometry, runs, number, own_reference);
        if (!extension) return extension.error();
        if (!collect_extents(extension.value(), extents)) {
            return std::string("an extension of the file table's record is malformed");
        }
    }
    return read.size();
}

}  // namespace

Expected<TableLayout, std::string> locate_table(ByteSource& volume,
                                                const std::optional<VolumeGeometry>& known) {
    TableLayout layout;
    Outcome<VolumeGeometry> geometry = geometry_of(volume, known);
    if (!geometry) return geometry.error();
    layout.geometry = geometry.value();
    const VolumeGeometry& g = layout.geometry;
    const std::size_t record_size = g.bytes_per_record;
    // Rounded up to whole sectors, as the source requires: a 1024-byte record on 4096-byte sectors
    // takes a 4096-byte read, cut back to the record below.
    const std::size_t read_size =
        (record_size + g.bytes_per_sector - 1) / g.bytes_per_sector * g.bytes_per_sector;
    Outcome<Bytes> own = read_bytes(volume, g.table_cluster * g.bytes_per_cluster, read_size);
    if (!own) return own.error();
    Bytes& own_bytes = own.value();
    own_bytes.resize(record_size);
    FileRecord record;
    if (read_file_record(own_bytes, record) != RecordStatus::InUse || record.base != 0) {
        return std::string("the file table's own record is not in order");
    }
    std::vector<DataExtent> extents;
    // The extent at VCN 0 has to be here: it maps the first extension records to be read, and its
    // header carries the sizes of the whole stream.
    if (!collect_extents(own_bytes, extents) || extents.empty() ||
        extents.front().header.lowest_vcn != 0) {
        return std::string("the file table's own record does not map it");
    }
    // A copy, because `extents` may reallocate as extensions are added and is later sorted.
    const NonResident sizes = extents.front().header;
    if (record.has_attribute_list) {
        // The table's record number is 0, so its reference is the sequence number alone in the
        // high 16 bits. Extension records must name exactly this as their base.
        const std::uint64_t own_reference = std::uint64_t{record.sequence} << 48;
        Outcome<std::size_t> listed =
            add_listed_extents(volume, g, own_bytes, own_reference, extents);
        if (!listed) return listed.error();
        layout.extension_records = listed.value();
    }
    // The initialized size, not the allocated one: space beyond it holds no written records.
    // 262144 bytes of 1024-byte records make 256.
    layout.record_count = sizes.initialized_size / record_size;
    if (layout.record_count > UINT32_MAX) return std::string("the file table is too large");
    // Rounded up so that the last record is covered: 5 records of 1024 bytes need 2 clusters of
    // 4096.
    const std::uint64_t clusters =
        (layout.record_count * record_size + g.bytes_per_cluster - 1) / g.bytes_per_cluster;
    Outcome<std::vector<ByteExtent>> bytes = byte_extents(extents, g, clusters);
    if (!bytes) return bytes.error();
    layout.extents = std::move(bytes.value());
    return layout;
}

}  // namespace tarvok::ntfs
