// The whole application, headless, on what real disks hold: a chain of folders far deeper than
// any path limit, every byte a name may carry, and a folder standing in for a whole system.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app_fixture.hpp"
#include "base/utf8.hpp"
#include "export/csv_export.hpp"
#include "result_fixture.hpp"
#include "sanitizers.hpp"
#include "temp_dir.hpp"

namespace {

using namespace app_test;

const std::string GO_UP = label(icon::GO_UP, "Go Up");

// `top` in `dir`, then `depth` folders named "d" one inside the other, then a file of `size`
// bytes: built through handles, since no path reaches the bottom of such a chain.
[[nodiscard]] bool make_chain(const TempDir& dir, const std::string& top, int depth, off_t size) {
    const std::string first = dir / top;
    if (::mkdir(first.c_str(), 0755) != 0) return false;
    int fd = ::open(first.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < depth && fd >= 0; ++level) {
        const int next = ::mkdirat(fd, "d", 0755) == 0
                             ? ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                             : -1;
        ::close(fd);
        fd = next;
    }
    if (fd < 0) return false;
    const int file = ::openat(fd, "leaf.bin", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const bool made = file >= 0 && ::ftruncate(file, size) == 0;
    ::close(file);
    ::close(fd);
    return made;
}

// A file whose metadata gives `size` bytes, none of them written.
void make_file(const std::string& path, off_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

class HostileApp : public ScanAppTest {
protected:
    // Turns the wheel over the table by `turns` a frame until its rows are at their end (or
    // give up after 500 frames); returns the window that scrolls them.
    const ImGuiWindow* scroll_table_to_end(float turns) {
        ImGuiIO& io = ImGui::GetIO();
        const ImGuiWindow* rows = ImGui::GetCurrentContext()->Tables.TryGetMapData(0)->InnerWindow;
        for (int step = 0; step < 500 && (step == 0 || rows->Scroll.y < rows->ScrollMax.y);
             ++step) {
            ui_.mouse_at(name_cell_centre(3));
            io.MouseWheel = -turns;
            quiet_frame();
        }
        io.MouseWheel = 0.0f;
        return rows;
    }

    const FileNode& current() const { return app_.navigation_stack->back(); }
};

TEST_F(HostileApp, ChainOfTenThousandFoldersIsBrowsedToTheBottomAndBackExportedAndDropped) {
    constexpr int DEPTH = tarvok::testing::at_scale(10000, 300);
    TempDir dir;
    ASSERT_TRUE(make_chain(dir, "top", DEPTH, 5));
    scan(dir / "top", 120);
    EXPECT_EQ(current().size, 5u);

    for (int level = 1; level <= DEPTH; ++level) {
        double_click_row(0);
        ASSERT_EQ(app_.navigation_stack->size(), static_cast<std::size_t>(level + 1));
    }
    ASSERT_EQ(current().children.size(), 1u);
    EXPECT_EQ(current().children[0].name, "leaf.bin");
    EXPECT_EQ(current().children[0].size, 5u);
    double_click_row(0);  // a file is never entered
    EXPECT_EQ(app_.navigation_stack->size(), static_cast<std::size_t>(DEPTH + 1));

    for (int level = DEPTH; level > 0; --level) click(GO_UP);
    ASSERT_EQ(app_.navigation_stack->size(), 1u);
    frame();
    EXPECT_FALSE(shows(GO_UP));

    EXPECT_EQ(export_and_dismiss().rfind(EXPORT_DONE, 0), 0u);
    const std::string csv = tarvok::testing::read_file(dir.path() / EXPORT_FILE_NAME);
    std::string bottom = "top";
    for (int level = 0; level < DEPTH; ++level) bottom += "/d";
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), DEPTH + 3);
    const std::string last_row = bottom + "/leaf.bin,leaf.bin,File,5\n";
    ASSERT_GE(csv.size(), last_row.size());
    EXPECT_EQ(csv.substr(csv.size() - last_row.size()), last_row);

    click(NEW_SCAN);
    EXPECT_TRUE(state_is<Idle>());
    EXPECT_FALSE(app_.navigation_stack.has_value());
}

TEST_F(HostileApp, DirectoryOfTwoHundredThousandFilesScrollsToItsEndAndExportsWhole) {
    constexpr int FILES = tarvok::testing::at_scale(200000, 20000);
    TempDir dir;
    const std::string folder = dir / "wide";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < FILES; ++i) {
        const int file = ::openat(fd, ("f" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(file, 0);
        ASSERT_EQ(::ftruncate(file, i % 5000), 0);  // sparse: sizes without data
        ::close(file);
    }
    ::close(fd);
    app_.path_input = folder;
    click(START);
    finish_scan(120);
    // Surveyed by the worker: the first frame that finds the result shows it.
    frame();
    ASSERT_TRUE(app_.navigation_stack.has_value());
    ASSERT_EQ(current().children.size(), static_cast<std::size_t>(FILES));
    // A directory this large is laid out beside the frames and painted over a few of them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!app_.result_cache.treemap.shown() && std::chrono::steady_clock::now() < deadline) {
        quiet_frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(app_.result_cache.treemap.shown());
    EXPECT_FALSE(app_.result_cache.treemap.tiles().empty());

    // Wheel turns far larger than a hand's, so that the end comes within a few dozen frames.
    const ImGuiWindow* rows = scroll_table_to_end(1000.0f);
    ASSERT_EQ(rows->Scroll.y, rows->ScrollMax.y);
    // The last row is the one at the bottom edge of the rows' window.
    ui_.click(ImVec2(name_cell_centre(0).x, rows->InnerRect.Max.y - 10.0f), [&] { app_.update(); });
    EXPECT_EQ(app_.selected_index, static_cast<std::size_t>(FILES - 1));
    const FileNode& last = current().children[FILES - 1];
    EXPECT_EQ(last.size, 0u);
    EXPECT_NE(frame().find("\nName: " + last.name + "\n"), std::string::npos);

    EXPECT_EQ(export_and_dismiss().rfind(EXPORT_DONE, 0), 0u);
    const std::string csv = tarvok::testing::read_file(dir.path() / EXPORT_FILE_NAME);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), FILES + 2);
    EXPECT_EQ(csv.substr(0, csv.find('\n', csv.find('\n') + 1) + 1),
              "Path,Name,Type,Size (bytes)\nwide,wide,Directory," + std::to_string(current().size) +
                  "\n");
}

// Every byte a file name may hold, alone and between two letters, and the names that trip up
// text handling: format directives, widget ids, quotes, line breaks, the longest names allowed
// and broken UTF-8.
std::vector<std::string> hostile_names() {
    std::vector<std::string> names;
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == '/') continue;
        const char c = static_cast<char>(byte);
        names.push_back(std::string("b") + c + "z");
        if (c != '.') names.emplace_back(1, c);  // "." alone is the folder itself
    }
    std::string euros;
    for (int i = 0; i < 85; ++i) euros += "\xE2\x82\xAC";  // 255 bytes, 85 code points
    for (const std::string& name :
         {std::string("%s%n%d%%"), std::string("##id"), std::string("a###b"),
          std::string("\"quoted\", and more"), std::string("cr\r\nlf"), std::string(255, 'n'),
          euros, std::string("\xC0\xAF overlong"), std::string("\xED\xA0\x80 surrogate"),
          std::string("\xF4\x90\x80\x80 too high"), std::string("cut \xE2\x82")}) {
        names.push_back(name);
    }
    return names;
}

// A name as a line of the window shows it: each control character as its symbol, U+2400 + c
// (U+2421 for DEL), so that it never breaks the line.
std::string on_one_line(const std::string& name) {
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            out.push_back(c);
            continue;
        }
        const unsigned symbol = byte == 0x7F ? 0x2421 : 0x2400 + byte;
        out += {'\xE2', static_cast<char>(0x80 | (symbol >> 6 & 0x3F)),
                static_cast<char>(0x80 | (symbol & 0x3F))};
    }
    return out;
}

// Each CSV record as its fields, read back by python's csv module.
std::vector<std::vector<std::string>> read_back_csv(const fs::path& csv_file) {
    const fs::path decoded = csv_file.parent_path() / "decoded.txt";
    const std::string command =
        "python3 -c \"import csv, sys\n"
        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
        "    for row in csv.reader(f, strict=True):\n"
        "        print(' '.join(field.encode('utf-8').hex() for field in row))\" '" +
        csv_file.string() + "' > '" + decoded.string() + "'";
    std::vector<std::vector<std::string>> records;
    if (std::system(command.c_str()) != 0) return records;
    std::istringstream lines(tarvok::testing::read_file(decoded));
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream hex_fields(line + " ");
        for (std::string hex; std::getline(hex_fields, hex, ' ');) {
            std::string field;
            for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
                field += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
            }
            fields.push_back(field);
        }
        records.push_back(fields);
    }
    return records;
}

TEST_F(HostileApp, EveryByteANameMayHoldIsShownAndExportedExactly) {
    TempDir dir;
    const fs::path folder = dir.path() / "names";
    fs::create_directories(folder);
    // Names that read the same once broken bytes become U+FFFD are one entry, as inserting
    // them one by one gives.
    std::map<std::string, std::uint64_t> expected;
    std::uint64_t size = 1;
    for (const std::string& name : hostile_names()) {
        const int fd = ::open((folder.string() + "/" + name).c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0) << name;
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
        ::close(fd);
        expected[to_utf8_lossy(name)] += size++;
    }
    scan(folder.string());
    const FileNode& root = current();
    ASSERT_EQ(root.children.size(), expected.size());

    // The table is scrolled through from top to bottom, every row drawn on the way; each entry
    // is selected and the details panel names it on one line; the export keeps it as stored.
    const ImGuiWindow* rows = scroll_table_to_end(1.0f);
    EXPECT_GT(rows->ScrollMax.y, 0.0f);
    EXPECT_EQ(rows->Scroll.y, rows->ScrollMax.y);
    std::map<std::string, std::uint64_t> shown;
    for (std::size_t i = 0; i < root.children.size(); ++i) {
        app_.selected_index = i;
        const std::string text = frame();
        const FileNode& entry = root.children[i];
        EXPECT_NE(text.find("\nName: " + on_one_line(entry.name) + "\nType: File\n"),
                  std::string::npos)
            << i;
        shown[entry.name] = entry.size;
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(app_.result_cache.treemap.tiles().size(), expected.size());

    ASSERT_EQ(export_and_dismiss().rfind(EXPORT_DONE, 0), 0u);
    const auto records = read_back_csv(dir.path() / EXPORT_FILE_NAME);
    ASSERT_EQ(records.size(), expected.size() + 2);
    std::map<std::string, std::uint64_t> exported;
    for (std::size_t i = 2; i < records.size(); ++i) {
        ASSERT_EQ(records[i].size(), 4u);
        EXPECT_EQ(records[i][0], "names/" + records[i][1]);
        EXPECT_EQ(records[i][2], "File");
        exported[records[i][1]] = std::stoull(records[i][3]);
    }
    EXPECT_EQ(exported, expected);
}

// A folder of the test's own standing in for a whole system: wide and deep folders, a folder
// too large to survey on a frame, special files, links that lead in circles and out to "/", a
// sparse file far larger than the disk and a hidden folder. The scan ends, with frames drawn
// all the while, measures the folder alone, and its result can be browsed.
TEST_F(HostileApp, ASystemOfTheTestsOwnIsScannedAndBrowsed) {
    constexpr int FOLDERS = tarvok::testing::at_scale(40, 8);
    constexpr int FILES = tarvok::testing::at_scale(500, 100);
    constexpr off_t KCORE = off_t{1} << 40;
    TempDir dir;
    const std::string system = dir / "system";
    ASSERT_EQ(::mkdir(system.c_str(), 0755), 0);
    for (int f = 0; f < FOLDERS; ++f) {
        const std::string folder = system + "/usr" + std::to_string(f);
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        for (int i = 0; i < FILES; ++i) make_file(folder + "/lib" + std::to_string(i), i % 7);
    }
    const std::string big = system + "/var";
    ASSERT_EQ(::mkdir(big.c_str(), 0755), 0);
    for (std::size_t i = 0; i < SURVEYED_APART_FROM; ++i) {
        make_file(big + "/log" + std::to_string(i), 1);
    }
    ASSERT_TRUE(make_chain(dir, "system/deep", 200, 3));
    const std::string dev = system + "/dev";
    ASSERT_EQ(::mkdir(dev.c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo((dev + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink(".", (dev + "/here").c_str()), 0);
    ASSERT_EQ(::symlink("/", (dev + "/root").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (dev + "/gone").c_str()), 0);
    const std::string proc = system + "/proc";
    ASSERT_EQ(::mkdir(proc.c_str(), 0755), 0);
    make_file(proc + "/kcore", KCORE);
    ASSERT_EQ(::mkdir((system + "/.hidden").c_str(), 0755), 0);
    make_file(system + "/.hidden/secret", 1 << 20);

    app_.path_input = system;
    click(START);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(600);
    while (state_is<Scanning>() && std::chrono::steady_clock::now() < deadline) frame();
    until_shown();
    EXPECT_EQ(current().name, "system");
    ASSERT_EQ(current().children.size(), static_cast<std::size_t>(FOLDERS) + 4);
    // The sparse file's length, the files' and the links' texts: nothing beyond the folder.
    EXPECT_GE(current().size, static_cast<std::uint64_t>(KCORE));
    EXPECT_LT(current().size, static_cast<std::uint64_t>(KCORE) + (std::uint64_t{1} << 20));

    ASSERT_EQ(current().children[0].name, "proc");
    double_click_row(0);
    ASSERT_EQ(app_.navigation_stack->size(), 2u);
    EXPECT_EQ(current().children[0].name, "kcore");
    click(GO_UP);
    ASSERT_EQ(current().children[1].name, "var");
    double_click_row(1);
    until_shown();
    ASSERT_EQ(app_.navigation_stack->size(), 2u);
    EXPECT_EQ(current().children.size(), SURVEYED_APART_FROM);
    click(GO_UP);
    EXPECT_EQ(app_.navigation_stack->size(), 1u);
    click(NEW_SCAN);
    EXPECT_TRUE(state_is<Idle>());
}

}  // namespace
