#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>

#include "platform/desktop.hpp"
#include "system/executor.hpp"
#include "system/long_path.hpp"
#include "system/os_error.hpp"

namespace tarvok::gui {
namespace {

// The shell's calls want a COM apartment on their thread for as long as they run.
template <class Call>
std::optional<std::string> in_apartment(Call&& call) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    std::optional<std::string> failure = call();
    if (SUCCEEDED(com)) CoUninitialize();
    return failure;
}

std::string result_text(HRESULT result) {
    const bool system_code = HRESULT_FACILITY(result) == FACILITY_WIN32;
    return os_error_message(system_code ? HRESULT_CODE(result) : static_cast<int>(result));
}

// The shell reads a path as the user would type one: made absolute here, not in the \\?\ form.
std::wstring shell_path(const std::string& path) {
    const std::wstring wide = to_wide(path);
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return wide;
    std::wstring full(needed, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (written == 0 || written >= needed) return wide;
    full.resize(written);
    return full;
}

std::optional<std::string> open_with_shell(const std::wstring& path) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // No dialog of the shell's own: the window tells of a failure. The call returns once the
    // shell is done with it, as the thread ends right after.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpFile = path.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info)) return std::nullopt;
    return os_error_message(static_cast<int>(GetLastError()));
}

// An item given alone is shown selected in the folder that holds it.
std::optional<std::string> show_selected(const std::wstring& path) {
    PIDLIST_ABSOLUTE item = nullptr;
    HRESULT result = SHParseDisplayName(path.c_str(), nullptr, &item, 0, nullptr);
    if (FAILED(result)) return result_text(result);
    result = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    CoTaskMemFree(item);
    if (FAILED(result)) return result_text(result);
    return std::nullopt;
}

void open_entry(const std::string& path, DesktopReply reply) {
    run_apart([path = shell_path(path), reply = std::move(reply)] {
        reply(in_apartment([&] { return open_with_shell(path); }));
    });
}

void show_entry(const std::string& path, DesktopReply reply) {
    run_apart([path = shell_path(path), reply = std::move(reply)] {
        reply(in_apartment([&] { return show_selected(path); }));
    });
}

}  // namespace

DesktopCommands native_desktop_commands() {
    return {open_entry, show_entry};
}

const char* show_in_file_manager_words() {
    return "Show in Explorer";
}

}  // namespace tarvok::gui
