/*
 * Runs the Windows file dialog in folder mode and returns the chosen path after from_wide.
 * pick_folder_native puts COM initialisation around run_dialog, so the ComRefs inside have
 * released their interfaces before CoUninitialize runs. Failing to create the dialog, show it or
 * read its result gives nullopt, the same as a cancel.
 */
#include <windows.h>
// After windows.h, which they need.
#include <shobjidl.h>

#include "platform/folder_picker.hpp"
#include "system/long_path.hpp"

namespace tarvok::gui {
namespace {

// Releases a COM interface on every way out.
template <class T>
struct ComRef {
    T* p = nullptr;
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() {
        if (p) p->Release();
    }
};

void start_in(IFileOpenDialog* dialog, const std::string& folder) {
    ComRef<IShellItem> item;
    const std::wstring wide = to_wide(folder);
    // A folder that cannot be resolved, such as one since deleted, is passed over and the dialog
    // opens where it would without one.
    if (SUCCEEDED(SHCreateItemFromParsingName(wide.c_str(), nullptr, IID_PPV_ARGS(&item.p)))) {
        dialog->SetFolder(item.p);
    }
}

std::optional<std::string> run_dialog(std::optional<std::string> start) {
    ComRef<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&dialog.p)))) {
        return std::nullopt;
    }
    FILEOPENDIALOGOPTIONS options = 0;
    dialog.p->GetOptions(&options);
    // SetOptions replaces the whole set, so the defaults are read first and added to.
    dialog.p->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
    if (start && !start->empty()) start_in(dialog.p, *start);
    if (FAILED(dialog.p->Show(GetActiveWindow()))) return std::nullopt;  // cancelled as well
    ComRef<IShellItem> chosen;
    if (FAILED(dialog.p->GetResult(&chosen.p))) return std::nullopt;
    wchar_t* path = nullptr;
    if (FAILED(chosen.p->GetDisplayName(SIGDN_FILESYSPATH, &path))) return std::nullopt;
    std::string text = from_wide(path);
    CoTaskMemFree(path);
    return text;
}

}  // namespace

// The dialog is a COM object, which wants an apartment on the calling thread for its lifetime.
std::optional<std::string> pick_folder_native(std::optional<std::string> start) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    std::optional<std::string> chosen = run_dialog(std::move(start));
    // A failed initialisation must not be balanced, while S_FALSE, for a thread already
    // initialised, counts as success and must be.
    if (SUCCEEDED(com)) CoUninitialize();
    return chosen;
}

}  // namespace tarvok::gui
