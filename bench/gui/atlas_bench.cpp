// Times the font atlas rebuild for the character set of a real folder's names, and for a
// synthetic set with a few thousand characters from many scripts.
//   atlas_bench [FOLDER]
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "text/char_set.hpp"
#include "text/glyph_atlas.hpp"

namespace {

// Measures how long a glyph atlas takes to build for a given set of names. Names come from a
// folder on disk or are made up from code point ranges, and run() feeds them to a new atlas in a
// new ImGui context on each of five rounds, so no round profits from glyphs built before.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        // Three bytes reach up to U+FFFF, enough for the blocks below: U+4E00 becomes E4 B8 80.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

// Collects file and directory names alike; an error ends the walk and keeps the names gathered so
// far.
std::vector<std::string> folder_names(const char* folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(
             folder, std::filesystem::directory_options::skip_permission_denied, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        names.push_back(it->path().filename().string());
    }
    return names;
}

std::vector<std::string> many_scripts() {
    std::vector<std::string> names;
    // First code point and run length. The lengths add up to 4087, but 4033 are distinct: the 150
    // from 0x3041 end at 0x30D6 and cover the first 54 of the run at 0x30A1.
    const std::pair<char32_t, int> blocks[] = {
        {0x0400, 200}, {0x0370, 100}, {0x05D0, 27},  {0x0627, 40},   {0x0E01, 60},
        {0x0915, 60},  {0x3041, 150}, {0x30A1, 150}, {0x4E00, 2500}, {0xAC00, 800}};
    for (const auto& [first, count] : blocks) {
        std::string name;
        for (int i = 0; i < count; ++i) name += utf8(first + static_cast<char32_t>(i));
        names.push_back(name);
    }
    return names;
}

void run(const char* label, const std::vector<std::string>& names) {
    std::vector<double> ms;
    std::size_t chars = 0;
    for (int run = 0; run < 5; ++run) {
        ImGuiContext* ctx = ImGui::CreateContext();
        tarvok::gui::GlyphAtlas atlas;
        for (const auto& name : names) atlas.note(name);
        chars = atlas.wanted().count();
        // Noting the names stays outside the timing.
        const auto start = std::chrono::steady_clock::now();
        atlas.rebuild(ImGui::GetIO(), 1.0f);
        unsigned char* pixels = nullptr;
        int w = 0;
        int h = 0;
        // Inside the timing because fetching RGBA pixels makes ImGui build the texture if it is
        // not built yet, and convert it.
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        ImGui::DestroyContext(ctx);
    }
    std::sort(ms.begin(), ms.end());
    // With five sorted times, index 2 is the median and the last is the slowest.
    std::printf("case=%s chars=%zu ms_median=%.1f ms_max=%.1f\n", label, chars, ms[ms.size() / 2],
                ms.back());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) run("folder", folder_names(argv[1]));
    // No names at all, so this is the cost of what the atlas wants by itself, to hold the other
    // cases against.
    run("latin_only", {});
    run("many_scripts", many_scripts());
}
