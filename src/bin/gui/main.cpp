#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <span>

#include "shell.hpp"
#include "start_folder.hpp"
#include "theme.hpp"

int main(int argc, char** argv) {
    using namespace tarvok::gui;
    // A scanned tree is millions of small blocks, freed by another thread than the one that made
    // them. Kept in the allocator's fast lists, they never go back to the system after New Scan;
    // without those lists they do, at no measurable cost to a scan.
    mallopt(M_MXFAST, 0);
    const std::string start = start_folder(std::span<const char* const>(argv, argc));
    const auto outcome = run_shell(WindowOptions{}, [start](GlyphAtlas& glyphs) {
        glyphs.note(start);  // the window builds the atlas before the first frame
        apply_theme(ImGui::GetStyle());
        return std::make_unique<ScanApp>(start, pick_folder_gtk, &glyphs);
    });
    if (!outcome) std::fprintf(stderr, "Error: %s\n", outcome.error().description.c_str());
    std::fflush(stderr);
    std::fflush(stdout);
    // A scan worker, or a thread freeing an old result, may still be running: leave without
    // static destruction, which would pull shared state from under them.
    std::quick_exit(outcome ? EXIT_SUCCESS : EXIT_FAILURE);
}
