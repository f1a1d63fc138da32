/*
 * Shows GTK's modal folder chooser and returns the path picked. Failure to initialise GTK, a
 * cancelled dialog and a selection without a local path all come back as nullopt.
 */
#include <gtk/gtk.h>

#include "platform/folder_picker.hpp"

namespace tarvok::gui {
namespace {

// Lets GTK finish unmapping the dialog before control returns to the window loop.
void drain_gtk_events() {
    while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace

std::optional<std::string> pick_folder_native(std::optional<std::string> start) {
    if (!gtk_init_check(nullptr, nullptr)) return std::nullopt;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel", GTK_RESPONSE_CANCEL,
        "_Select", GTK_RESPONSE_ACCEPT, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    if (start && !start->empty()) gtk_file_chooser_set_current_folder(chooser, start->c_str());

    std::optional<std::string> chosen;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        // GTK returns a newly allocated string, or null when the selection has no local path, so
        // it is copied into `chosen` and then freed here.
        if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
            chosen = name;
            g_free(name);
        }
    }
    gtk_widget_destroy(dialog);
    drain_gtk_events();
    return chosen;
}

}  // namespace tarvok::gui
