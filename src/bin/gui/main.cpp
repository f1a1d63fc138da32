#include <cstdio>
#include <cstdlib>
#include <span>

#include "app/allocator_tuning.hpp"
#include "app/start_folder.hpp"
#include "shell/shell.hpp"
#include "views/theme.hpp"

int main(int argc, char** argv) {
    using namespace tarvok::gui;
    return_freed_trees_to_the_system();
    const std::string start = start_folder(std::span<const char* const>(argv, argc));
    const auto outcome =
        run_shell(WindowOptions{}, [start](GlyphAtlas& glyphs, PanelImage& treemap_image) {
            glyphs.note(start);  // the window builds the atlas before the first frame
            apply_theme(ImGui::GetStyle());
            return std::make_unique<ScanApp>(start, pick_folder_gtk, &glyphs, &treemap_image);
        });
    if (!outcome) std::fprintf(stderr, "Error: %s\n", outcome.error().description.c_str());
    std::fflush(stderr);
    std::fflush(stdout);
    // A scan worker, or a thread freeing an old result, may still be running: leave without
    // static destruction, which would pull shared state from under them.
    std::quick_exit(outcome ? EXIT_SUCCESS : EXIT_FAILURE);
}
