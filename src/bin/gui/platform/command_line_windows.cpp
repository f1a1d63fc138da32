#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>

#include "platform/command_line.hpp"
#include "system/long_path.hpp"

namespace tarvok::gui {

namespace {

// A drive given in quotes, "C:\" (as the context menu's command gives the open folder, which
// may be a drive), reads as C:" by the command line's rules: its backslash escapes the closing
// quote. No Windows name holds a quote, so one that ends an argument stands for that backslash.
std::string argument_text(std::wstring arg) {
    if (arg.ends_with(L'"')) arg.back() = L'\\';
    return from_wide(arg);
}

}  // namespace

// `argv` is in the system's ANSI code page, which cannot hold every name: the wide command
// line can.
std::vector<std::string> command_line(std::span<const char* const> argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return {argv.begin(), argv.end()};
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(argument_text(wide[i]));
    LocalFree(wide);
    return args;
}

std::string working_directory() {
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return ".";
    std::wstring path(needed, L'\0');
    const DWORD length = GetCurrentDirectoryW(needed, path.data());
    if (length == 0 || length >= needed) return ".";
    path.resize(length);
    return from_wide(path);
}

// Started from a console without redirection, a window program's standard error leads
// nowhere: it borrows the parent's console. A redirected standard error is left as it is.
void connect_error_output() {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error != nullptr && error != INVALID_HANDLE_VALUE) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    FILE* reopened = nullptr;
    (void)freopen_s(&reopened, "CONOUT$", "w", stderr);
}

}  // namespace tarvok::gui
