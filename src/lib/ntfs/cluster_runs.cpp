/*
 * Reads the header of a non-resident attribute and unpacks the byte-coded runs that follow it into
 * absolute cluster ranges. decode_runs starts from read_non_resident, whose lowest VCN is where
 * counting begins and whose highest VCN is where it must end. Two running positions go through the
 * loop: the VCN grows by each run's length, while the LCN moves by signed steps.
 */
#include "ntfs/cluster_runs.hpp"

#include <limits>

#include "ntfs/le_bytes.hpp"

namespace tarvok::ntfs {
namespace {

constexpr std::size_t NON_RESIDENT_HEADER = 0x40;

std::uint64_t load_unsigned(const std::uint8_t* at, std::size_t bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = bytes; i-- > 0;) value = (value << 8) | at[i];
    return value;
}

// `bytes` little-endian bytes as a two's complement number of that width.
std::int64_t load_signed(const std::uint8_t* at, std::size_t bytes) {
    std::uint64_t value = load_unsigned(at, bytes);
    // Fills the upper bytes with the sign: the single byte 0xF0 becomes -16. `bytes` must be at
    // least 1, and at 8 there is nothing to fill and a shift by 64 would be undefined.
    if (bytes < 8 && (at[bytes - 1] & 0x80) != 0) value |= ~std::uint64_t{0} << (8 * bytes);
    return static_cast<std::int64_t>(value);
}

}  // namespace

std::optional<NonResident> read_non_resident(const Attribute& attribute) {
    if (attribute.resident || attribute.all.size() < NON_RESIDENT_HEADER) return std::nullopt;
    const std::uint8_t* a = attribute.all.data();
    NonResident header;
    header.lowest_vcn = load_u64(a + 0x10);
    header.highest_vcn = load_u64(a + 0x18);
    header.allocated_size = load_u64(a + 0x28);
    header.data_size = load_u64(a + 0x30);
    header.initialized_size = load_u64(a + 0x38);
    // An empty extent at VCN 0 has a highest VCN of all ones; adding 1 wraps to 0, which is not
    // below the lowest, so it is accepted.
    if (header.highest_vcn + 1 < header.lowest_vcn) return std::nullopt;  // wraps for VCN -1
    if (header.lowest_vcn == 0 &&
        (header.data_size > header.allocated_size || header.initialized_size > header.data_size)) {
        return std::nullopt;
    }
    return header;
}

std::optional<std::vector<ClusterRun>> decode_runs(const Attribute& attribute) {
    const std::optional<NonResident> header = read_non_resident(attribute);
    if (!header) return std::nullopt;
    const std::span<const std::uint8_t> a = attribute.all;
    std::size_t at = load_u16(a.data() + 0x20);
    if (at < NON_RESIDENT_HEADER || at > a.size()) return std::nullopt;
    std::vector<ClusterRun> runs;
    std::uint64_t vcn = header->lowest_vcn;
    std::int64_t lcn = 0;
    while (at < a.size() && a[at] != 0) {
        // The low half of the byte counts the length's bytes, the high half the step's: 0x21 means
        // one length byte and two step bytes, four bytes in all with this one.
        const std::size_t length_bytes = a[at] & 0x0F;
        const std::size_t step_bytes = a[at] >> 4;
        if (length_bytes == 0 || length_bytes > 8 || step_bytes > 8 ||
            a.size() - at - 1 < length_bytes + step_bytes) {
            return std::nullopt;
        }
        // Lengths are signed too, so a lone 0x80 reads as -128 and is refused.
        const std::int64_t length = load_signed(a.data() + at + 1, length_bytes);
        if (length <= 0) return std::nullopt;
        ClusterRun run{vcn, static_cast<std::uint64_t>(length), 0, step_bytes == 0};
        // A sparse run leaves `lcn` alone, so the next step counts from the last run that has a
        // place on the volume.
        if (!run.sparse) {
            const std::int64_t step = load_signed(a.data() + at + 1 + length_bytes, step_bytes);
            if (__builtin_add_overflow(lcn, step, &lcn) || lcn < 0) return std::nullopt;
            run.lcn = static_cast<std::uint64_t>(lcn);
            if (run.lcn > std::numeric_limits<std::uint64_t>::max() - run.length)
                return std::nullopt;
        }
        if (__builtin_add_overflow(vcn, run.length, &vcn)) return std::nullopt;
        runs.push_back(run);
        at += 1 + length_bytes + step_bytes;
    }
    // With VCNs 0 to 7 in the header, the lengths must add up to exactly 8.
    if (vcn != header->highest_vcn + 1) return std::nullopt;
    return runs;
}

}  // namespace tarvok::ntfs
