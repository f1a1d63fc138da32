// What Explorer does with an installed program, done the same way from a test under wine (see
// installer_test.sh), which has no Explorer to click in:
//   shell_helper verb CLASS VERB PATH   runs the command registered for VERB on items of CLASS
//                                       (HKCU\Software\Classes\CLASS\shell\VERB\command) for
//                                       PATH, as a context menu does, and waits for it
//   shell_helper run COMMAND_LINE       starts COMMAND_LINE exactly as written, as Installed apps
//                                       starts an uninstall command, and waits for it
//   shell_helper shortcut LNK           prints the shortcut's target, working folder and
//                                       arguments, one a line
// A started program's exit status becomes this one's; 100 and up mean the helper itself failed.
#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

namespace {

constexpr int FAILED_HERE = 100;

int fail(const wchar_t* what) {
    std::fwprintf(stderr, L"shell_helper: %ls (error %lu)\n", what, GetLastError());
    return FAILED_HERE;
}

int run_and_wait(std::wstring command_line) {
    std::fwprintf(stdout, L"%ls\n", command_line.c_str());
    std::fflush(stdout);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return fail(L"could not start the command");
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = FAILED_HERE;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

// The item's path for %1 and %L, the open folder's for %V: the same path here.
std::wstring expand(const std::wstring& command, const std::wstring& path) {
    std::wstring out;
    for (std::size_t i = 0; i < command.size(); ++i) {
        const wchar_t next = i + 1 < command.size() ? command[i + 1] : L'\0';
        if (command[i] == L'%' && (next == L'1' || next == L'L' || next == L'V')) {
            out += path;
            ++i;
        } else {
            out += command[i];
        }
    }
    return out;
}

int run_verb(const std::wstring& item_class, const std::wstring& verb, const std::wstring& path) {
    const std::wstring key =
        L"Software\\Classes\\" + item_class + L"\\shell\\" + verb + L"\\command";
    wchar_t command[4096];
    DWORD bytes = sizeof command;
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, key.c_str(), nullptr, RRF_RT_REG_SZ,
                                        nullptr, command, &bytes);
    if (status != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(status));
        return fail(L"no command registered for the verb");
    }
    return run_and_wait(expand(command, path));
}

int print_shortcut(const wchar_t* lnk) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return fail(L"no COM");
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    int result = FAILED_HERE;
    wchar_t target[MAX_PATH * 4];
    wchar_t folder[MAX_PATH * 4];
    wchar_t arguments[MAX_PATH * 4];
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(lnk, STGM_READ)) &&
        SUCCEEDED(link->GetPath(target, MAX_PATH * 4, nullptr, SLGP_RAWPATH)) &&
        SUCCEEDED(link->GetWorkingDirectory(folder, MAX_PATH * 4)) &&
        SUCCEEDED(link->GetArguments(arguments, MAX_PATH * 4))) {
        std::fwprintf(stdout, L"%ls\n%ls\n%ls\n", target, folder, arguments);
        result = 0;
    } else {
        result = fail(L"could not read the shortcut");
    }
    if (file) file->Release();
    if (link) link->Release();
    CoUninitialize();
    return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"verb" && argc == 5) return run_verb(argv[2], argv[3], argv[4]);
    if (command == L"run" && argc == 3) return run_and_wait(argv[2]);
    if (command == L"shortcut" && argc == 3) return print_shortcut(argv[2]);
    std::fwprintf(stderr,
                  L"usage: shell_helper verb CLASS VERB PATH | run COMMAND_LINE | "
                  L"shortcut LNK\n");
    return FAILED_HERE;
}
