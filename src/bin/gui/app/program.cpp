#include "app/program.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/folder_path.hpp"
#include "app/scan_app.hpp"
#include "app/start_folder.hpp"
#include "platform/allocator_tuning.hpp"
#include "platform/command_line.hpp"
#include "shell/shell.hpp"
#include "widgets/theme.hpp"

namespace tarvok::gui {

void run_program(std::span<const char* const> args, const std::function<void()>& prepare,
                 const WindowOptions& window) {
    return_freed_trees_to_the_system();
    connect_error_output();
    const std::string start = start_folder(args);
    const auto outcome = run_shell(
        window, [&](GlyphAtlas& glyphs, PanelImage& treemap_image, std::shared_ptr<Wake> wake) {
            glyphs.note(shown_path(start));  // the window builds the atlas before the first frame
            apply_theme(ImGui::GetStyle());
            if (prepare) prepare();
            return std::unique_ptr<WindowContent>(std::make_unique<ScanApp>(
                start, pick_folder_native, &glyphs, &treemap_image, system_storage(),
                std::move(wake), native_desktop_commands()));
        });
    if (!outcome) std::fprintf(stderr, "Error: %s\n", outcome.error().description.c_str());
    std::fflush(stderr);
    std::fflush(stdout);
    // A scan worker, or a thread freeing an old result, may still be running: leave without
    // static destruction, which would pull shared state from under them.
    std::_Exit(outcome ? EXIT_SUCCESS : EXIT_FAILURE);
}

}  // namespace tarvok::gui
