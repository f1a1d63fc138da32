#pragma once

// A small NTFS volume made in memory, record by record, for the tests and the benchmark of the
// file table's reader: a boot sector, a file table of 1 KiB records in one or more extents, the
// volume's own files and root, and whatever records a test writes. Only what the reader looks
// at is written; nothing else of a real volume (no indexes, no bitmaps, no file data).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ntfs/table_location.hpp"

namespace tarvok::testing {

class NtfsImage {
public:
    static constexpr std::uint32_t SECTOR = 512;
    static constexpr std::uint32_t CLUSTER = 4096;
    static constexpr std::uint32_t RECORD = 1024;
    static constexpr std::uint64_t TABLE_CLUSTER = 4;
    static constexpr std::uint64_t ROOT = 5;

    struct Name {
        std::uint64_t parent = 0;  // a reference: number and sequence (see ref)
        std::u16string text;
        std::uint8_t name_space = 1;  // Win32
    };
    struct Record {
        bool in_use = true;
        bool directory = false;
        std::uint16_t sequence = 1;
        std::uint64_t base = 0;  // reference to the base record, for an extension
        std::vector<Name> names;
        std::optional<std::uint64_t> data_size;  // the unnamed stream; non-resident above 200
        std::vector<std::pair<std::u16string, std::uint64_t>> streams;  // named data streams
        std::optional<std::uint32_t> reparse_tag;
        // Entries of an attribute list: (type, record reference holding it, lowest VCN).
        std::vector<std::tuple<std::uint32_t, std::uint64_t, std::uint64_t>> attribute_list;
        // Non-resident unnamed data given as runs (VCN from `first_vcn`), for the table's own.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> runs;  // (lcn, clusters)
        std::uint64_t first_vcn = 0;
        std::uint64_t table_size = 0;  // data, allocated and initialized size of those runs
    };

    // A table of `records` records in `extents` pieces with a free cluster between each; with
    // `second_half_in_extension`, the runs after the first extent go in record 15, which the
    // table's own record names in an attribute list.
    explicit NtfsImage(std::uint64_t records = 64, std::size_t extents = 1,
                       bool second_half_in_extension = false)
        : records_(records) {
        sequences_.assign(ROOT + 1, 1);
        sequences_[ROOT] = static_cast<std::uint16_t>(ROOT);
        const std::uint64_t clusters = (records * RECORD + CLUSTER - 1) / CLUSTER;
        std::uint64_t lcn = TABLE_CLUSTER;
        for (std::size_t i = 0; i < extents; ++i) {
            const std::uint64_t length = clusters / extents + (i < clusters % extents ? 1 : 0);
            extents_.emplace_back(lcn, length);
            lcn += length + 1;
        }
        bytes_.assign((lcn + 1) * CLUSTER, 0);
        write_boot_sector(lcn + 1);
        Record table = system_file(u"$MFT");
        if (second_half_in_extension && extents > 1) {
            table.runs = {extents_.front()};
            table.table_size = records * RECORD;
            table.attribute_list = {{0x80, ref(0), 0}, {0x80, ref(15), extents_.front().second}};
            Record extension;
            extension.base = ref(0);
            extension.runs.assign(extents_.begin() + 1, extents_.end());
            extension.first_vcn = extents_.front().second;
            set(15, extension);
        } else {
            table.runs = extents_;
            table.table_size = records * RECORD;
        }
        set(0, table);
        const char16_t* own[] = {u"$MFTMirr", u"$LogFile", u"$Volume", u"$AttrDef",
                                 nullptr,     u"$Bitmap",  u"$Boot",   u"$BadClus",
                                 u"$Secure",  u"$UpCase",  u"$Extend"};
        for (std::uint64_t n = 1; n <= 11; ++n) {
            if (n == ROOT) continue;
            Record file = system_file(own[n - 1]);
            file.directory = n == 11;
            set(n, file);
        }
        Record root;
        root.directory = true;
        root.sequence = static_cast<std::uint16_t>(ROOT);
        root.names = {{ref(ROOT), u".", 3}};
        set(ROOT, root);
    }

    // The reference to record `number` with the sequence number it was written with.
    [[nodiscard]] std::uint64_t ref(std::uint64_t number) const {
        const std::uint64_t sequence = number < sequences_.size() ? sequences_[number] : 1;
        return (sequence << 48) | number;
    }

    // Writes record `number` as `record` says, fixups applied as on disk.
    void set(std::uint64_t number, const Record& record) {
        if (sequences_.size() <= number) sequences_.resize(number + 1, 1);
        sequences_[number] = record.sequence;
        std::vector<std::uint8_t> bytes = encode(number, record);
        const std::uint64_t offset = table_offset(number * RECORD);
        if (bytes.size() != RECORD || offset + RECORD > bytes_.size())
            std::abort();  // a test's slip
        std::memcpy(bytes_.data() + offset, bytes.data(), RECORD);
    }

    // A file of `size` bytes named `name` in the directory `parent`.
    void file(std::uint64_t number, std::uint64_t parent, std::u16string name, std::uint64_t size) {
        Record record;
        record.names = {{ref(parent), std::move(name)}};
        record.data_size = size;
        set(number, record);
    }
    void directory(std::uint64_t number, std::uint64_t parent, std::u16string name) {
        Record record;
        record.directory = true;
        record.names = {{ref(parent), std::move(name)}};
        set(number, record);
    }

    // Record `number` as it lies on the volume (fixups in place): to be torn by a test.
    [[nodiscard]] std::span<std::uint8_t> stored(std::uint64_t number) {
        return {bytes_.data() + table_offset(number * RECORD), RECORD};
    }

    [[nodiscard]] std::vector<std::uint8_t>& bytes() { return bytes_; }
    [[nodiscard]] std::uint64_t records() const { return records_; }

private:
    Record system_file(const char16_t* name) {
        Record record;
        record.names = {{ref(ROOT), name, 3}};
        return record;
    }

    // Where byte `offset` of the table lies on the volume (records never straddle here).
    [[nodiscard]] std::uint64_t table_offset(std::uint64_t offset) const {
        for (const auto& [lcn, clusters] : extents_) {
            if (offset < clusters * CLUSTER) return lcn * CLUSTER + offset;
            offset -= clusters * CLUSTER;
        }
        return bytes_.size();  // beyond the table: a test asked for too much
    }

    void write_boot_sector(std::uint64_t clusters) {
        std::uint8_t* s = bytes_.data();
        std::memcpy(s + 3, "NTFS    ", 8);
        put16(s + 0x0B, SECTOR);
        s[0x0D] = CLUSTER / SECTOR;
        put64(s + 0x28, clusters * (CLUSTER / SECTOR));
        put64(s + 0x30, TABLE_CLUSTER);
        put64(s + 0x38, 2);
        s[0x40] = static_cast<std::uint8_t>(-10);  // 2^10 bytes per record
        s[0x44] = 1;
        s[510] = 0x55;
        s[511] = 0xAA;
    }

    static void put16(std::uint8_t* at, std::uint64_t v) { put(at, v, 2); }
    static void put32(std::uint8_t* at, std::uint64_t v) { put(at, v, 4); }
    static void put64(std::uint8_t* at, std::uint64_t v) { put(at, v, 8); }
    static void put(std::uint8_t* at, std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }

    // Appends an attribute of `type` with a resident value (or the given non-resident body,
    // which follows the common header) and a name.
    static void attribute(std::vector<std::uint8_t>& out, std::uint32_t type,
                          const std::u16string& name, std::span<const std::uint8_t> value,
                          const std::vector<std::uint8_t>* non_resident = nullptr) {
        const std::size_t header = non_resident ? 0x40 : 0x18;
        const std::size_t name_at = header;
        const std::size_t value_at = (name_at + 2 * name.size() + 7) / 8 * 8;
        // A non-resident body's first 0x30 bytes are header fields, not what follows the name.
        const std::size_t body = non_resident ? non_resident->size() - 0x30 : value.size();
        const std::size_t length = (value_at + body + 7) / 8 * 8;
        std::vector<std::uint8_t> a(length, 0);
        put32(a.data(), type);
        put32(a.data() + 4, length);
        a[8] = non_resident ? 1 : 0;
        a[9] = static_cast<std::uint8_t>(name.size());
        put16(a.data() + 0x0A, name.empty() ? 0 : name_at);
        for (std::size_t i = 0; i < name.size(); ++i) put16(a.data() + name_at + 2 * i, name[i]);
        if (non_resident) {
            // The body holds the fields from 0x10 on; mapping pairs go where value_at is.
            std::memcpy(a.data() + 0x10, non_resident->data(), 0x30);
            put16(a.data() + 0x20, value_at);
            std::memcpy(a.data() + value_at, non_resident->data() + 0x30, body);
        } else {
            put32(a.data() + 0x10, value.size());
            put16(a.data() + 0x14, value_at);
            if (!value.empty()) std::memcpy(a.data() + value_at, value.data(), value.size());
        }
        out.insert(out.end(), a.begin(), a.end());
    }

    // The fields of a non-resident header from 0x10 (0x30 bytes), then its mapping pairs.
    static std::vector<std::uint8_t> runs_body(
        std::uint64_t first_vcn, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& runs,
        std::uint64_t size, bool sparse) {
        std::vector<std::uint8_t> body(0x30, 0);
        std::uint64_t clusters = 0;
        std::vector<std::uint8_t> pairs;
        std::int64_t previous = 0;
        for (const auto& [lcn, length] : runs) {
            clusters += length;
            pairs.push_back(sparse ? 0x08 : 0x88);
            for (int i = 0; i < 8; ++i)
                pairs.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
            if (!sparse) {
                const std::int64_t step = static_cast<std::int64_t>(lcn) - previous;
                previous = static_cast<std::int64_t>(lcn);
                for (int i = 0; i < 8; ++i)
                    pairs.push_back(
                        static_cast<std::uint8_t>(static_cast<std::uint64_t>(step) >> (8 * i)));
            }
        }
        pairs.push_back(0);
        put64(body.data() + 0x00, first_vcn);
        put64(body.data() + 0x08, first_vcn + clusters - 1);
        if (first_vcn == 0) {
            put64(body.data() + 0x18, (size + CLUSTER - 1) / CLUSTER * CLUSTER);
            put64(body.data() + 0x20, size);
            put64(body.data() + 0x28, size);
        }
        body.insert(body.end(), pairs.begin(), pairs.end());
        return body;
    }

    static std::vector<std::uint8_t> file_name_value(const Name& name, bool reparse,
                                                     std::uint32_t tag) {
        std::vector<std::uint8_t> v(0x42 + 2 * name.text.size(), 0);
        put64(v.data(), name.parent);
        if (reparse) {
            put32(v.data() + 0x38, 0x400);
            put32(v.data() + 0x3C, tag);
        }
        v[0x40] = static_cast<std::uint8_t>(name.text.size());
        v[0x41] = name.name_space;
        for (std::size_t i = 0; i < name.text.size(); ++i)
            put16(v.data() + 0x42 + 2 * i, name.text[i]);
        return v;
    }

    std::vector<std::uint8_t> encode(std::uint64_t number, const Record& record) const {
        std::vector<std::uint8_t> r(0x38, 0);
        std::memcpy(r.data(), "FILE", 4);
        put16(r.data() + 4, 0x30);
        put16(r.data() + 6, RECORD / 512 + 1);
        put16(r.data() + 0x10, record.sequence);
        put16(r.data() + 0x12, record.names.size());
        put16(r.data() + 0x14, 0x38);
        put16(r.data() + 0x16, (record.in_use ? 1 : 0) | (record.directory ? 2 : 0));
        put32(r.data() + 0x1C, RECORD);
        put64(r.data() + 0x20, record.base);
        put32(r.data() + 0x2C, static_cast<std::uint32_t>(number));
        if (record.base == 0) {
            const std::vector<std::uint8_t> standard(0x48, 0);
            attribute(r, 0x10, {}, standard);
        }
        if (!record.attribute_list.empty()) {
            std::vector<std::uint8_t> list;
            for (const auto& [type, holder, vcn] : record.attribute_list) {
                std::vector<std::uint8_t> e(0x20, 0);
                put32(e.data(), type);
                put16(e.data() + 4, 0x20);
                e[7] = 0x1A;
                put64(e.data() + 8, vcn);
                put64(e.data() + 0x10, holder);
                list.insert(list.end(), e.begin(), e.end());
            }
            attribute(r, 0x20, {}, list);
        }
        for (const Name& name : record.names) {
            attribute(r, 0x30, {},
                      file_name_value(name, record.reparse_tag.has_value(),
                                      record.reparse_tag.value_or(0)));
        }
        if (!record.runs.empty()) {
            const std::vector<std::uint8_t> body =
                runs_body(record.first_vcn, record.runs, record.table_size, false);
            attribute(r, 0x80, {}, {}, &body);
        } else if (record.data_size) {
            data(r, {}, *record.data_size);
        }
        for (const auto& [stream, size] : record.streams) data(r, stream, size);
        if (record.reparse_tag) {
            std::vector<std::uint8_t> point(8, 0);
            put32(point.data(), *record.reparse_tag);
            attribute(r, 0xC0, {}, point);
        }
        const std::uint8_t end[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
        r.insert(r.end(), end, end + 8);
        put32(r.data() + 0x18, r.size());
        if (r.size() > RECORD) return {};  // more than a record holds: set() stops the test
        r.resize(RECORD, 0);
        // The update sequence number goes at the end of each block, the real bytes in the array.
        const std::uint16_t usn = static_cast<std::uint16_t>(0x0101 + number % 7);
        put16(r.data() + 0x30, usn);
        for (std::size_t block = 0; block < RECORD / 512; ++block) {
            std::uint8_t* last = r.data() + (block + 1) * 512 - 2;
            std::memcpy(r.data() + 0x32 + 2 * block, last, 2);
            put16(last, usn);
        }
        return r;
    }

    static void data(std::vector<std::uint8_t>& r, const std::u16string& name, std::uint64_t size) {
        if (size <= 200) {
            const std::vector<std::uint8_t> value(size, 0x5A);
            attribute(r, 0x80, name, value);
        } else {
            const std::uint64_t clusters = (size + CLUSTER - 1) / CLUSTER;
            const std::vector<std::uint8_t> body = runs_body(0, {{0, clusters}}, size, true);
            attribute(r, 0x80, name, {}, &body);
        }
    }

    std::uint64_t records_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> extents_;  // (lcn, clusters)
    std::vector<std::uint16_t> sequences_;
    std::vector<std::uint8_t> bytes_;
};

// The bytes of a volume held in memory, read as a device reads them: whole sectors only. A read
// from `fail_from` on fails, as a disk's bad sector would.
class MemoryVolume final : public ntfs::ByteSource {
public:
    explicit MemoryVolume(std::span<const std::uint8_t> bytes, std::uint64_t fail_from = UINT64_MAX)
        : bytes_(bytes), fail_from_(fail_from) {}

    int read(std::uint64_t offset, std::span<std::uint8_t> into) override {
        ++reads;
        if (offset % NtfsImage::SECTOR != 0 || into.size() % NtfsImage::SECTOR != 0) return 87;
        if (offset + into.size() > fail_from_) return 23;  // a data error
        if (offset > bytes_.size() || into.size() > bytes_.size() - offset)
            return 38;  // past its end
        std::memcpy(into.data(), bytes_.data() + offset, into.size());
        return 0;
    }

    std::size_t reads = 0;

private:
    std::span<const std::uint8_t> bytes_;
    std::uint64_t fail_from_;
};

}  // namespace tarvok::testing
