// file_table_bench [RECORDS=262144] [PASSES=5]: how fast a volume's file table is read into a
// tree, on one core, from a generated table in memory (no disk: the figures are what the reading
// costs the processor, to hold against the disk's speed). Times are the process's CPU time, which
// other load on the machine disturbs less than wall time; the scan's wall time is shown too. The
// table looks like a system volume's: directories of a few dozen entries, names of 8 to 40
// characters, some beyond ASCII, a third with an 8.3 alias, a tenth of the records free, data
// resident or not. Prints, best of PASSES:
//   parse   records, seconds, records/s and bytes/s of read_file_record alone (fixups included)
//   take    the same with each record taken into TableRecords (names made UTF-8, progress)
//   scan    scan_file_table whole: chunks handed over by the reading thread, tree built and ordered
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "ntfs/file_record.hpp"
#include "ntfs/table_location.hpp"
#include "ntfs_image.hpp"
#include "volume/table_records.hpp"
#include "volume/table_scan.hpp"

namespace {

using tarvok::testing::NtfsImage;
using Clock = std::chrono::steady_clock;

std::u16string name_for(std::uint64_t n) {
    static const char16_t* const stems[] = {u"report",  u"IMG_",         u"\u5199\u771F",
                                            u"library", u"node_modules", u"caf\u00E9",
                                            u"setup",   u"data"};
    std::u16string name = stems[n % 8];
    for (std::uint64_t v = n * 2654435761u, k = 0; k < 4 + n % 28; ++k, v /= 7)
        name.push_back(static_cast<char16_t>(u'a' + v % 26));
    name += u".bin";
    return name;
}

NtfsImage generate(std::uint64_t records) {
    NtfsImage image(records);
    std::vector<std::uint64_t> directories{NtfsImage::ROOT};
    for (std::uint64_t n = tarvok::ntfs::FIRST_USER_RECORD; n < records; ++n) {
        if (n % 10 == 0) continue;  // a free record, never written
        const std::uint64_t parent = directories[(n * 7919) % directories.size()];
        NtfsImage::Record record;
        record.names = {{image.ref(parent), name_for(n), static_cast<std::uint8_t>(n % 3 ? 0 : 1)}};
        if (n % 3 == 0) record.names.push_back({image.ref(parent), u"NAME~1.BIN", 2});
        if (n % 40 == 1) {
            record.directory = true;
            directories.push_back(n);
        } else {
            record.data_size = n % 4 == 0 ? n % 180 : n * 1013;
        }
        image.set(n, record);
    }
    return image;
}

struct Figure {
    double seconds = 1e30;
    double wall = 1e30;
};

// The process's processor time, all its threads: the scan's reading thread counts too.
double cpu_seconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

void report(const char* what, std::uint64_t records, std::uint32_t record_size, const Figure& f) {
    std::printf(
        "%-6s records=%llu cpu_seconds=%.4f records_per_second=%.0f bytes_per_second=%.0f "
        "wall_seconds=%.4f\n",
        what, static_cast<unsigned long long>(records), f.seconds,
        static_cast<double>(records) / f.seconds,
        static_cast<double>(records) * record_size / f.seconds, f.wall);
}

void keep_best(Figure& figure, double cpu_start, Clock::time_point wall_start) {
    figure.seconds = std::min(figure.seconds, cpu_seconds() - cpu_start);
    figure.wall =
        std::min(figure.wall, std::chrono::duration<double>(Clock::now() - wall_start).count());
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t records = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 262144;
    const int passes = argc > 2 ? std::atoi(argv[2]) : 5;
    NtfsImage image = generate(records);
    const std::vector<std::uint8_t> pristine = image.bytes();
    const std::size_t table_at = NtfsImage::TABLE_CLUSTER * NtfsImage::CLUSTER;
    const std::size_t table_bytes = records * NtfsImage::RECORD;
    std::vector<std::uint8_t> work(table_bytes);

    Figure parse;
    Figure take;
    std::uint64_t in_use = 0;
    for (int pass = 0; pass < passes; ++pass) {
        for (const bool taking : {false, true}) {
            // Fixups are applied in place: each pass reads a fresh copy, made before the clock.
            std::copy_n(pristine.begin() + static_cast<std::ptrdiff_t>(table_at), table_bytes,
                        work.begin());
            tarvok::TableRecords table(records, NtfsImage::ROOT);
            tarvok::ntfs::FileRecord record;
            std::uint64_t used = 0;
            const double cpu_start = cpu_seconds();
            const auto start = Clock::now();
            for (std::uint64_t n = 0; n < records; ++n) {
                const std::span<std::uint8_t> bytes(work.data() + n * NtfsImage::RECORD,
                                                    NtfsImage::RECORD);
                if (tarvok::ntfs::read_file_record(bytes, record) !=
                    tarvok::ntfs::RecordStatus::InUse)
                    continue;
                ++used;
                if (taking) table.take(n, record);
            }
            keep_best(taking ? take : parse, cpu_start, start);
            in_use = used;
        }
    }
    Figure scan;
    std::uint64_t files = 0;
    for (int pass = 0; pass < passes; ++pass) {
        image.bytes() = pristine;
        tarvok::testing::MemoryVolume volume(image.bytes());
        const auto layout = tarvok::ntfs::locate_table(volume, std::nullopt);
        if (!layout) {
            std::fprintf(stderr, "%s\n", layout.error().c_str());
            return 1;
        }
        tarvok::ScanProgress progress;
        const double cpu_start = cpu_seconds();
        const auto start = Clock::now();
        const auto result = tarvok::scan_file_table(volume, layout.value(), {NtfsImage::ROOT, {}},
                                                    "C:\\", progress);
        keep_best(scan, cpu_start, start);
        if (!result) {
            std::fprintf(stderr, "%s\n", result.error().c_str());
            return 1;
        }
        files = progress.files_scanned.load();
    }
    std::printf("table: records=%llu in_use=%llu files=%llu, best of %d passes\n",
                static_cast<unsigned long long>(records), static_cast<unsigned long long>(in_use),
                static_cast<unsigned long long>(files), passes);
    report("parse", records, NtfsImage::RECORD, parse);
    report("take", records, NtfsImage::RECORD, take);
    report("scan", records, NtfsImage::RECORD, scan);
    return 0;
}
