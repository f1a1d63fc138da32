// The whole application on real folders, headless: the main thread clicks through ScanApp as a
// user would while the application's own worker scans the disk. One "key=value" line per
// figure; frame costs are CPU time of the main thread, waits are wall time.
//   hostile_bench million DIR               one scan of DIR, the frames that first show it,
//                                           entering its largest directory, Export CSV (written
//                                           beside DIR) and the process's peak memory
//   hostile_bench cycles DIR [N=20] [trim]  N rounds of Start Scan then New Scan on DIR, with
//                                           the resident memory once each discarded tree is
//                                           freed; "trim" also hands free heap back to the
//                                           system after each round, to show what it holds
#include <imgui.h>
#include <malloc.h>
#include <toolkit_internals.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../../tests/gui/result_fixture.hpp"
#include "app_driver.hpp"
#include "export/csv_export.hpp"
#include "platform/allocator_tuning.hpp"
#include "text/icons.hpp"

namespace {

using bench::Clock;
using bench::Driver;
using bench::ScanRun;
using bench::seconds_since;
using bench::status_mib;
using tarvok::FileNode;

constexpr auto FREE_DEADLINE = std::chrono::minutes(2);

std::string label(const char* icon_text, const char* words) {
    return std::string(icon_text) + " " + words;
}

std::size_t thread_count() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& task :
         std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

std::string load_average() {
    std::ifstream file("/proc/loadavg");
    std::string one;
    std::string five;
    std::string fifteen;
    file >> one >> five >> fifteen;
    return one + "," + five + "," + fifteen;
}

void figure(const char* key, double value, const char* format = "%.3f") {
    std::printf("%s=", key);
    std::printf(format, value);
    std::printf("\n");
    std::fflush(stdout);
}

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double sum(const std::vector<double>& values) {
    double total = 0.0;
    for (const double v : values) total += v;
    return total;
}

double largest(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

const std::string START = label(tarvok::gui::icon::START_SCAN, "Start Scan");
const std::string NEW_SCAN = label(tarvok::gui::icon::NEW_SCAN, "New Scan");
const std::string EXPORT = label(tarvok::gui::icon::EXPORT_CSV, "Export CSV");

// Start Scan through to the shown result; none when the scan did not end in a result.
std::optional<ScanRun> scan(Driver& d) {
    ScanRun run;
    if (!d.press(START)) return std::nullopt;
    const auto clicked = Clock::now();
    run.scanning_ms.push_back(d.release());
    for (const double ms : d.until_answered()) run.scanning_ms.push_back(ms);  // the path check
    if (!d.wait_for_result(clicked, run)) {
        std::printf("fault: no result after %lld s\n",
                    static_cast<long long>(std::chrono::seconds(bench::SCAN_DEADLINE).count()));
        return std::nullopt;
    }
    if (!d.state_is<tarvok::gui::Finished>()) {
        std::printf("fault: the scan did not finish (message: %s)\n",
                    d.app.status_message.value_or("none").c_str());
        return std::nullopt;
    }
    run.shown_ms = d.frames_until_treemap(std::move(run.shown_ms));
    return run;
}

// The current directory's largest child directory: the first, as children come largest first.
std::optional<std::size_t> largest_directory(const FileNode& directory) {
    for (std::size_t i = 0; i < directory.children.size(); ++i) {
        if (directory.children[i].is_dir) return i;
    }
    return std::nullopt;
}

// Where a double click enters child `index`: its Name cell when the table shows that row,
// else its treemap tile.
ImVec2 entry_point(const Driver& d, std::size_t index) {
    const ImVec2 cell = name_cell_centre(static_cast<int>(index));
    const ImGuiTable* table = ImGui::GetCurrentContext()->Tables.TryGetMapData(0);
    if (table != nullptr && cell.y < table->InnerClipRect.Max.y) return cell;
    return d.app.result_cache.treemap.rect(index).GetCenter();
}

// A double click that enters a directory, and the frames until its views are shown.
struct Entered {
    std::string name;
    std::size_t children = 0;
    std::vector<double> click_ms;  // the fourth applies the double click, the fifth shows it
    std::vector<double> shown_ms;  // those after the fifth
};

std::optional<Entered> enter_largest(Driver& d) {
    const FileNode& root = d.app.navigation_stack->front();
    const std::optional<std::size_t> index = largest_directory(root);
    if (!index) {
        std::printf("fault: the root has no directory to enter\n");
        return std::nullopt;
    }
    Entered entered{root.children[*index].name, root.children[*index].children.size(), {}, {}};
    entered.click_ms = d.double_click(entry_point(d, *index));
    if (d.app.navigation_stack->size() != 2) {
        std::printf("fault: the double click entered nothing\n");
        return std::nullopt;
    }
    entered.shown_ms = d.frames_until_treemap({entered.click_ms.back()});
    entered.shown_ms.erase(entered.shown_ms.begin());
    return entered;
}

void report_entered(const Entered& e) {
    std::printf("enter_name=%s enter_children=%zu\n", e.name.c_str(), e.children);
    figure("enter_apply_frame_ms", e.click_ms[3]);
    figure("enter_first_frame_ms", e.click_ms[4]);
    figure("enter_until_shown_ms", e.click_ms[4] + sum(e.shown_ms));
    figure("enter_until_shown_frames", static_cast<double>(e.shown_ms.size() + 1), "%.0f");
}

// Bytes and line ends of a file, read in large blocks.
std::pair<std::uintmax_t, std::uintmax_t> size_and_lines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    std::uintmax_t bytes = 0;
    std::uintmax_t lines = 0;
    while (file.read(block.data(), static_cast<std::streamsize>(block.size())) ||
           file.gcount() > 0) {
        const auto got = static_cast<std::size_t>(file.gcount());
        bytes += got;
        lines += static_cast<std::uintmax_t>(std::count(block.begin(), block.begin() + got, '\n'));
    }
    return {bytes, lines};
}

bool export_csv(Driver& d) {
    if (!d.press(EXPORT)) return false;
    const auto clicked = Clock::now();
    const double ms = d.release();
    const std::vector<double> waiting = d.until_answered();  // written beside the frames
    figure("export_s", seconds_since(clicked));
    figure("export_frame_cpu_ms", std::max(ms, largest(waiting)));
    if (!d.app.status_message ||
        d.app.status_message->find("Export successful!") == std::string::npos) {
        std::printf("fault: export reported %s\n",
                    d.app.status_message.value_or("nothing").c_str());
        return false;
    }
    const auto [bytes, lines] = size_and_lines(tarvok::export_file_path(d.app.path_input));
    figure("csv_mib", static_cast<double>(bytes) / (1024.0 * 1024.0), "%.1f");
    figure("csv_rows", static_cast<double>(lines) - 1.0, "%.0f");  // the header is no row
    return true;
}

// The New Scan click's frame, and the seconds from it until the old tree was freed.
struct Freed {
    double click_ms = 0.0;
    double seconds = 0.0;
};

// New Scan hands the old tree to a thread of its own; that thread has freed everything once it
// has ended, which is when the process is back to the threads it had before the click.
std::optional<Freed> new_scan_and_wait(Driver& d) {
    const std::size_t before = thread_count();
    if (!d.press(NEW_SCAN)) return std::nullopt;
    const auto clicked = Clock::now();
    Freed freed{d.release(), 0.0};
    if (!d.state_is<tarvok::gui::Idle>()) std::printf("fault: New Scan left the result\n");
    while (thread_count() > before) {
        if (Clock::now() - clicked > FREE_DEADLINE) {
            std::printf("fault: the old tree was not freed within the deadline\n");
            return std::nullopt;
        }
        d.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    freed.seconds = seconds_since(clicked);
    return freed;
}

// Frames until the process has no more threads than `count`: the scan's worker ends a little
// after it has handed its result over.
void settle_threads(Driver& d, std::size_t count) {
    const auto start = Clock::now();
    while (thread_count() > count && Clock::now() - start < FREE_DEADLINE) d.frame();
}

int million(const std::string& folder) {
    std::printf("load_before=%s\n", load_average().c_str());
    Driver d(folder);
    d.frames(2);
    const std::size_t idle_threads = thread_count();
    const std::optional<ScanRun> run = scan(d);
    if (!run) return 1;
    figure("scan_s", run->seconds);
    figure("scanning_frame_ms_median", median(run->scanning_ms));
    figure("scanning_frame_ms_max", largest(run->scanning_ms));
    figure("rss_finished_mib", status_mib("VmRSS"), "%.1f");
    const std::vector<double>& first = run->shown_ms;
    std::printf("root_bytes=%llu\n",
                static_cast<unsigned long long>(d.app.navigation_stack->front().size));
    figure("first_frame_ms", first.front());
    figure("until_shown_ms", sum(first));
    figure("until_shown_frames", static_cast<double>(first.size()), "%.0f");
    d.frames(3);
    const std::optional<Entered> entered = enter_largest(d);
    if (!entered) return 1;
    report_entered(*entered);
    d.frames(3);
    if (!export_csv(d)) return 1;
    figure("peak_mib", status_mib("VmHWM"), "%.1f");
    if (!d.press("OK")) return 1;
    d.release();
    settle_threads(d, idle_threads);
    const std::optional<Freed> freed = new_scan_and_wait(d);
    if (!freed) return 1;
    figure("new_scan_frame_ms", freed->click_ms);
    figure("free_s", freed->seconds);
    figure("rss_freed_mib", status_mib("VmRSS"), "%.1f");
    std::printf("load_after=%s\n", load_average().c_str());
    return 0;
}

int cycles(const std::string& folder, int rounds, bool trim) {
    std::printf("load_before=%s\n", load_average().c_str());
    Driver d(folder);
    d.frames(2);
    const std::size_t idle_threads = thread_count();
    figure("rss_start_mib", status_mib("VmRSS"), "%.1f");
    for (int round = 1; round <= rounds; ++round) {
        const std::optional<ScanRun> run = scan(d);
        if (!run) return 1;
        if (!enter_largest(d)) return 1;  // a navigation copy, to be freed with the rest
        settle_threads(d, idle_threads);
        const double finished = status_mib("VmRSS");
        const std::optional<Freed> freed = new_scan_and_wait(d);
        if (!freed) return 1;
        const struct mallinfo2 heap = mallinfo2();
        std::printf(
            "cycle=%d scan_s=%.3f rss_finished_mib=%.1f free_s=%.3f rss_freed_mib=%.1f "
            "heap_used_mib=%.1f heap_free_mib=%.1f",
            round, run->seconds, finished, freed->seconds, status_mib("VmRSS"),
            static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0),
            static_cast<double>(heap.fordblks) / (1024.0 * 1024.0));
        if (trim) {
            const auto start = Clock::now();
            malloc_trim(0);
            std::printf(" trim_ms=%.1f rss_trimmed_mib=%.1f", seconds_since(start) * 1e3,
                        status_mib("VmRSS"));
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    figure("peak_mib", status_mib("VmHWM"), "%.1f");
    std::printf("load_after=%s\n", load_average().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    tarvok::gui::return_freed_trees_to_the_system();  // as the window does
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "million") return million(args[1]);
    if (args.size() >= 2 && args[0] == "cycles") {
        const int rounds = args.size() > 2 ? std::max(1, std::atoi(args[2].c_str())) : 20;
        return cycles(args[1], rounds, args.size() > 3 && args[3] == "trim");
    }
    std::fprintf(stderr, "usage: hostile_bench million DIR | cycles DIR [N=20] [trim]\n");
    return 2;
}
