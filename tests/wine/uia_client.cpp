// uia_client.exe tree|focus: reads the window titled "tarvok-scan" as a UI Automation client
// does, through uiautomationcore's client functions (the ones wine has), in another process:
//   tree   every element below the window, depth first, a line each: its depth, control type,
//          name, and "enabled", "focused" and "offscreen" where they hold, tab-separated
//   focus  the element with the keyboard focus, as a line of the same form
// Exits 1 when the window or UI Automation cannot be reached, with why on the error output.
#include <windows.h>
// After windows.h, which they need.
#include <ole2.h>
#include <uiautomationclient.h>
#include <uiautomationcore.h>

#include <cstdio>
#include <string>

namespace {

DECLARE_HANDLE(HUIANODE);

struct UiaCondition {
    int type;  // 0: true, every element
};

struct UiaCacheRequest {
    UiaCondition* view;
    int scope;  // 1: the element alone
    PROPERTYID* properties;
    int property_count;
    PATTERNID* patterns;
    int pattern_count;
    int mode;  // 1: the elements themselves, not only cached properties
};

constexpr int CONTROL_TYPE = 30003;
constexpr int NAME = 30005;
constexpr int HAS_FOCUS = 30008;
constexpr int IS_ENABLED = 30010;
constexpr int IS_OFFSCREEN = 30022;

struct Client {
    HMODULE module = LoadLibraryW(L"uiautomationcore.dll");
    HRESULT(WINAPI* from_handle)(HWND, HUIANODE*) = nullptr;
    HRESULT(WINAPI* property)(HUIANODE, PROPERTYID, VARIANT*) = nullptr;
    HRESULT(WINAPI* navigate)
    (HUIANODE, NavigateDirection, UiaCondition*, UiaCacheRequest*, SAFEARRAY**, BSTR*) = nullptr;
    HRESULT(WINAPI* from_focus)(UiaCacheRequest*, SAFEARRAY**, BSTR*) = nullptr;
    HRESULT(WINAPI* from_variant)(VARIANT*, HUIANODE*) = nullptr;
    BOOL(WINAPI* release)(HUIANODE) = nullptr;

    template <class F>
    bool find(F& f, const char* name) {
        f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
        return f != nullptr;
    }
    bool load() {
        return module != nullptr && find(from_handle, "UiaNodeFromHandle") &&
               find(property, "UiaGetPropertyValue") && find(navigate, "UiaNavigate") &&
               find(from_focus, "UiaNodeFromFocus") &&
               find(from_variant, "UiaHUiaNodeFromVariant") && find(release, "UiaNodeRelease");
    }
};

std::string utf8(const wchar_t* text) {
    if (text == nullptr) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

bool flag(Client& c, HUIANODE node, PROPERTYID id) {
    VARIANT v;
    VariantInit(&v);
    const bool on = SUCCEEDED(c.property(node, id, &v)) && v.vt == VT_BOOL && v.boolVal;
    VariantClear(&v);
    return on;
}

std::string describe(Client& c, HUIANODE node) {
    VARIANT type;
    VARIANT name;
    VariantInit(&type);
    VariantInit(&name);
    c.property(node, CONTROL_TYPE, &type);
    c.property(node, NAME, &name);
    std::string line = std::to_string(type.vt == VT_I4 ? type.lVal : 0) + "\t" +
                       (name.vt == VT_BSTR ? utf8(name.bstrVal) : std::string());
    VariantClear(&type);
    VariantClear(&name);
    // Text with line breaks stays on one line.
    for (char& ch : line) {
        if (ch == '\n') ch = '|';
    }
    if (flag(c, node, IS_ENABLED)) line += "\tenabled";
    if (flag(c, node, HAS_FOCUS)) line += "\tfocused";
    if (flag(c, node, IS_OFFSCREEN)) line += "\toffscreen";
    return line;
}

// The node a navigation or query handed back in its requested data, or null.
HUIANODE node_of(Client& c, SAFEARRAY* data) {
    if (data == nullptr) return nullptr;
    LONG at[2] = {0, 0};
    VARIANT v;
    VariantInit(&v);
    HUIANODE node = nullptr;
    if (SUCCEEDED(SafeArrayGetElement(data, at, &v))) c.from_variant(&v, &node);
    VariantClear(&v);
    SafeArrayDestroy(data);
    return node;
}

HUIANODE step(Client& c, HUIANODE from, NavigateDirection direction) {
    UiaCondition every{0};
    UiaCacheRequest request{&every, 1, nullptr, 0, nullptr, 0, 1};
    SAFEARRAY* data = nullptr;
    BSTR structure = nullptr;
    const HRESULT hr = c.navigate(from, direction, &every, &request, &data, &structure);
    SysFreeString(structure);
    return SUCCEEDED(hr) ? node_of(c, data) : nullptr;
}

void print_tree(Client& c, HUIANODE node, int depth) {
    std::printf("%d\t%s\n", depth, describe(c, node).c_str());
    for (HUIANODE child = step(c, node, NavigateDirection_FirstChild); child != nullptr;) {
        print_tree(c, child, depth + 1);
        HUIANODE next = step(c, child, NavigateDirection_NextSibling);
        c.release(child);
        child = next;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "tree";
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 1;
    Client c;
    if (!c.load()) {
        std::fprintf(stderr, "no UI Automation client functions\n");
        return 1;
    }
    HWND window = FindWindowW(nullptr, L"tarvok-scan");
    if (window == nullptr) {
        std::fprintf(stderr, "no window titled tarvok-scan\n");
        return 1;
    }
    if (what == "focus") {
        UiaCondition every{0};
        UiaCacheRequest request{&every, 1, nullptr, 0, nullptr, 0, 1};
        SAFEARRAY* data = nullptr;
        BSTR structure = nullptr;
        const HRESULT hr = c.from_focus(&request, &data, &structure);
        SysFreeString(structure);
        HUIANODE focused = SUCCEEDED(hr) ? node_of(c, data) : nullptr;
        if (focused == nullptr) {
            std::fprintf(stderr, "no focused element (%08lx)\n", static_cast<unsigned long>(hr));
            return 1;
        }
        std::printf("0\t%s\n", describe(c, focused).c_str());
        c.release(focused);
    } else {
        HUIANODE root = nullptr;
        const HRESULT hr = c.from_handle(window, &root);
        if (FAILED(hr) || root == nullptr) {
            std::fprintf(stderr, "no element for the window (%08lx)\n",
                         static_cast<unsigned long>(hr));
            return 1;
        }
        print_tree(c, root, 0);
        c.release(root);
    }
    std::fflush(stdout);
    CoUninitialize();
    return 0;
}
