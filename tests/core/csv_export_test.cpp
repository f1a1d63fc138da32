/*
 * Checks where the export of a scanned tree lands on disk and which bytes it holds. Trees are
 * built in memory with make_root, insert_file and add; export_csv takes its rows from the tree and
 * the output folder from a separate scanned path. The result is compared with literal CSV text,
 * decoded by Python's csv module or, after a failure, looked for in the folder. The last test
 * feeds write_node_rows straight into a CsvWriter on a small stack.
 */
#include "export/csv_export.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "export/csv_writer.hpp"
#include "export_fixtures.hpp"
#include "small_stack.hpp"
#include "system/os_error.hpp"
#include "temp_dir.hpp"
#include "tree_fixtures.hpp"

namespace {

namespace fs = std::filesystem;
using tarvok::export_csv;
using tarvok::FileNode;
using tarvok::testing::add;
using tarvok::testing::describe;
using tarvok::testing::failed_with;
using tarvok::testing::read_file;
using tarvok::testing::TempDir;
using tarvok::testing::written_to;

struct PathCase {
    const char* input;
    const char* expected;
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << '"' << c.input << '"';
}

class ExportFilePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(ExportFilePath, PlacesTheFileInTheFolderThatHoldsTheScannedOne) {
    EXPECT_EQ(tarvok::export_file_path(GetParam().input), GetParam().expected);
}

// Trailing separators and "." components are dropped before the last name is cut off, so
// "/data/photos//./" leads to "/data/". The input "." and paths ending in ".." have no name to
// cut, and the file goes inside them: "a/.." leads to "a/../". The root has no parent, so the file
// goes into the root itself.
INSTANTIATE_TEST_SUITE_P(
    Table, ExportFilePath,
    ::testing::Values(
        PathCase{"/data/photos", "/data/tarvok-scan-export.csv"},
        PathCase{"/data/photos/", "/data/tarvok-scan-export.csv"},
        PathCase{"/data/photos/.", "/data/tarvok-scan-export.csv"},
        PathCase{"/data/photos//./", "/data/tarvok-scan-export.csv"},
        PathCase{"//data//photos", "//data/tarvok-scan-export.csv"},
        PathCase{"/photos", "/tarvok-scan-export.csv"}, PathCase{"/", "/tarvok-scan-export.csv"},
        PathCase{"//", "/tarvok-scan-export.csv"}, PathCase{".", "./tarvok-scan-export.csv"},
        PathCase{"./", "./tarvok-scan-export.csv"},
        PathCase{"./photos", "./tarvok-scan-export.csv"},
        PathCase{"photos", "tarvok-scan-export.csv"}, PathCase{"", "tarvok-scan-export.csv"},
        PathCase{"..", "../tarvok-scan-export.csv"},
        PathCase{"a/..", "a/../tarvok-scan-export.csv"},
        PathCase{"a/../", "a/../tarvok-scan-export.csv"},
        PathCase{"/data/my photos,2024", "/data/tarvok-scan-export.csv"}));

// The bytes an export of `root` writes, or the outcome when the export failed.
std::string exported_bytes(const FileNode& root) {
    TempDir dir;
    // The folder "scanned" is not created here: its path just has to name a place inside dir. The
    // rows come from root, whose own path can be quite different.
    const auto outcome = export_csv(root, dir.str() + "/scanned");
    if (!outcome) return describe(outcome);
    return read_file(dir.path() / "tarvok-scan-export.csv");
}

TEST(ExportCsv, FolderWithOneEmptyFileGivesHeaderFolderRowAndFileRow) {
    TempDir dir;
    fs::create_directory(dir.path() / "photos");
    // The folder on disk stays empty and a.txt exists just in the tree, so its row shows that the
    // export does not list the disk.
    FileNode root = tarvok::make_root((dir.path() / "photos").string());
    tarvok::insert_file(root, "a.txt", 0);

    const auto outcome = export_csv(root, (dir.path() / "photos").string());

    const fs::path file = dir.path() / "tarvok-scan-export.csv";
    EXPECT_EQ(describe(outcome), written_to(file.string()));
    EXPECT_EQ(read_file(file),
              "Path,Name,Type,Size (bytes)\n"
              "photos,photos,Directory,0\n"
              "photos/a.txt,a.txt,File,0\n");
}

TEST(ExportCsv, QuotesOnlyFieldsThatNeedItAndNeverAltersNames) {
    FileNode root = tarvok::make_root("/data/r");
    // The largest 64-bit size must print as unsigned digits; a signed conversion would give -1.
    // The children's sizes are not summed into it, as compute_sizes is not called.
    root.size = UINT64_MAX;
    // A comma, a quote, a line feed or a carriage return makes a field quoted, and inner quotes
    // are doubled: say "hi" becomes "say ""hi""". Tabs, spaces, a leading = + - or @ and non-ASCII
    // bytes do not. The path contains the name, so both fields of such a row are quoted.
    const char* const names[] = {"a,b.txt",  "say \"hi\"", "",         "two\nlines",
                                 "cr\rhere", "tab\there",  "=SUM(A1)", "-1",
                                 "+1",       "@x",         " sp ",     "été"};
    for (const char* name : names) add(root, name, 1);

    EXPECT_EQ(exported_bytes(root),
              "Path,Name,Type,Size (bytes)\n"
              "r,r,Directory,18446744073709551615\n"
              "\"r/a,b.txt\",\"a,b.txt\",File,1\n"
              "\"r/say \"\"hi\"\"\",\"say \"\"hi\"\"\",File,1\n"
              "r/,,File,1\n"
              "\"r/two\nlines\",\"two\nlines\",File,1\n"
              "\"r/cr\rhere\",\"cr\rhere\",File,1\n"
              "r/tab\there,tab\there,File,1\n"
              "r/=SUM(A1),=SUM(A1),File,1\n"
              "r/-1,-1,File,1\n"
              "r/+1,+1,File,1\n"
              "r/@x,@x,File,1\n"
              "r/ sp , sp ,File,1\n"
              "r/été,été,File,1\n");
}

// Rows follow the stored order (not names, not the stored paths), each subtree whole before the
// next sibling; a parent path that already ends in "/" gets no second separator.
TEST(ExportCsv, WritesPreOrderWithPathsRebuiltFromNames) {
    FileNode root = tarvok::make_root("/");  // named "."
    // Each folder is filled before its next sibling is added, so no returned reference is used
    // after root's child list has grown. The order b, "", a is not alphabetical, which tells
    // stored order from sorted order.
    FileNode& b = add(root, "b", 5, true);
    add(b, "inner", 5);
    FileNode& empty = add(root, "", 2, true);
    add(empty, "x", 2);
    add(root, "a", 1);

    // The root row shows 0 although its children hold 5, 2 and 1: stored sizes are written, not
    // sums. The folder with the empty name has the path "./", so its child is "./x" and not
    // ".//x".
    EXPECT_EQ(exported_bytes(root),
              "Path,Name,Type,Size (bytes)\n"
              ".,.,Directory,0\n"
              "./b,b,Directory,5\n"
              "./b/inner,inner,File,5\n"
              "./,,Directory,2\n"
              "./x,x,File,2\n"
              "./a,a,File,1\n");
}

// Splits a line of hex-encoded fields separated by "|", keeping empty fields.
std::vector<std::string> decode_hex_record(const std::string& line) {
    // Starting with one field makes "61||62" give "a", "" and "b", and an empty line gives one
    // empty field.
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == '|') {
            fields.emplace_back();
            ++i;
            continue;
        }
        fields.back().push_back(static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return fields;
}

TEST(ExportCsv, RoundTripsThroughAStandardCsvReader) {
    if (std::system("python3 -c 'import csv' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3 with its csv module is not available";
    }
    TempDir dir;
    FileNode root = tarvok::make_root("/data/top,\"dir\"");
    FileNode& sub = add(root, "line\r\nbreak", 7, true);
    add(sub, "\"", 3);
    add(sub, ",,,", 4);
    add(root, "", 0);

    const auto outcome = export_csv(root, dir.str() + "/x");
    ASSERT_TRUE(outcome) << describe(outcome);
    const std::string csv_file = (dir.path() / "tarvok-scan-export.csv").string();
    const std::string decoded = (dir.path() / "decoded.txt").string();
    // newline='' keeps the \r\n inside quoted fields as written, and strict=True makes malformed
    // CSV raise an error, which ends python3 with a non-zero status. Printing hex keeps one record
    // per line even when a field holds line breaks.
    const std::string command =
        "python3 -c \"import csv, sys\n"
        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
        "    for row in csv.reader(f, strict=True):\n"
        "        print('|'.join(field.encode('utf-8').hex() for field in row))\" '" +
        csv_file + "' > '" + decoded + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::istringstream lines(read_file(decoded));
    std::vector<std::vector<std::string>> records;
    for (std::string line; std::getline(lines, line);) records.push_back(decode_hex_record(line));
    const std::vector<std::vector<std::string>> expected{
        {"Path", "Name", "Type", "Size (bytes)"},
        {"top,\"dir\"", "top,\"dir\"", "Directory", "0"},
        {"top,\"dir\"/line\r\nbreak", "line\r\nbreak", "Directory", "7"},
        {"top,\"dir\"/line\r\nbreak/\"", "\"", "File", "3"},
        {"top,\"dir\"/line\r\nbreak/,,,", ",,,", "File", "4"},
        {"top,\"dir\"/", "", "File", "0"},
    };
    EXPECT_EQ(records, expected);
}

struct CreateFailureCase {
    const char* name;
    const char* setup;  // what the path that should receive the export file is
    int error_number;   // 0: whichever the system gives
    std::string message;
};

TEST(ExportCsv, ReportsAFileThatCannotBeCreatedAndLeavesNone) {
    TempDir dir;
    std::ofstream(dir.path() / "plain-file") << "x";
    fs::create_directories(dir.path() / "taken" / "tarvok-scan-export.csv");
    const FileNode root = tarvok::make_root("/data/r");
    const CreateFailureCase cases[] = {
        {"under a regular file", "plain-file/r", ENOTDIR, "Not a directory (os error 20)"},
        {"missing directory", "missing/r", ENOENT, "No such file or directory (os error 2)"},
        {"name taken by a directory", "taken/r", EISDIR, "Is a directory (os error 21)"},
        {"read-only file system", "/proc/r", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's path acts as the scanned path, so the file belongs beside its last component:
        // "taken/r" leads to taken/tarvok-scan-export.csv, where a folder already stands. Paths
        // starting with "/" are used as they are.
        const std::string input = c.setup[0] == '/' ? c.setup : dir.str() + "/" + c.setup;
        const auto outcome = export_csv(root, input);
        ASSERT_FALSE(outcome) << describe(outcome);
        const tarvok::ExportFailure& failure = outcome.error();
        EXPECT_EQ(failure.code.category(), std::system_category());
        // This holds for the /proc case too, where the table fixes neither number nor text.
        EXPECT_EQ(failure.text, tarvok::os_error_message(failure.code.value()));
        if (c.error_number != 0) {
            EXPECT_EQ(describe(outcome), failed_with(c.error_number, c.message));
        }
        // A folder with the export's name, as in the "taken" case, passes this check.
        EXPECT_FALSE(fs::is_regular_file(tarvok::export_file_path(input)));
    }
    // Nothing of the failed exports is left anywhere, no hidden file either.
    EXPECT_EQ(tarvok::testing::folder_contents(dir.path()),
              (tarvok::testing::FolderContents{{"plain-file", "x"}, {"taken", "<folder>"}}));
    // folder_contents does not look inside "taken", so the folder in the way is checked on its
    // own.
    EXPECT_TRUE(fs::is_empty(dir.path() / "taken" / "tarvok-scan-export.csv"));
}

TEST(ExportCsv, TenThousandLevelChainNeedsNoDeepStack) {
    const FileNode root = tarvok::testing::make_chain(10000, 9);

    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(null_fd, 0);
    // Starts as an error, so a lambda that did not run can't pass for success.
    std::error_code error = std::make_error_code(std::errc::interrupted);
    ASSERT_TRUE(tarvok::testing::run_on_small_stack([&] {
        tarvok::CsvWriter writer(null_fd);
        error = tarvok::write_node_rows(writer, root, "");
        if (!error) error = writer.flush();
    }));
    ::close(null_fd);
    EXPECT_FALSE(error) << error.message();
}

}  // namespace
