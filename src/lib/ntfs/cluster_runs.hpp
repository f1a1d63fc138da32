#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ntfs/file_record.hpp"

namespace tarvok::ntfs {

// The header of a non-resident attribute's extent: which of the attribute's clusters it maps
// (VCNs, virtual cluster numbers), and, in the extent from VCN 0, the attribute's sizes.
struct NonResident {
    std::uint64_t lowest_vcn = 0;
    std::uint64_t highest_vcn = 0;  // one below lowest_vcn for an extent of no clusters
    std::uint64_t allocated_size = 0;
    std::uint64_t data_size = 0;
    std::uint64_t initialized_size = 0;  // bytes written; beyond, the attribute reads as zeros
};

// Clusters [vcn, vcn + length) of an attribute lie at clusters [lcn, lcn + length) of the
// volume, or nowhere when sparse (they read as zeros).
struct ClusterRun {
    std::uint64_t vcn = 0;
    std::uint64_t length = 0;
    std::uint64_t lcn = 0;
    bool sparse = false;
};

// The header of a non-resident `attribute`, or nothing when it is resident or inconsistent.
std::optional<NonResident> read_non_resident(const Attribute& attribute);

// The runs of a non-resident `attribute`'s extent, decoded from its mapping pairs (each a
// length and a signed step from the previous run's cluster): nothing when the pairs run past
// the attribute, step before the volume's first cluster or overflow, or do not cover exactly
// the VCNs the header says.
std::optional<std::vector<ClusterRun>> decode_runs(const Attribute& attribute);

}  // namespace tarvok::ntfs
