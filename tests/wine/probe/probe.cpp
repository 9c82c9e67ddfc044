// A small Windows program that the Wine tests drive to check the test set-up itself and the
// resources built into every velquine program, apart from the saver:
//   probe resources             prints what it finds in its own resources, one fact a line
//   probe window RRGGBB STATUS  a full-screen topmost popup in that colour; a key or a click
//                               ends it with STATUS, after printing "key VK" or "click X Y"
//   probe message TEXT          a message box (OK, Cancel); exits with the button's id
//   probe styles TITLE          prints "styles STYLE EXSTYLE" (hexadecimal) of the top-level
//                               window of that title, another program's too; exits with 1 when
//                               there is none
// Output goes to standard output, flushed at once, for the test to read while it runs.
#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kTitle = "Velquine probe";

// Callers leave the newline out of the format, since it is added here. The flush matters because
// standard output to a pipe is block-buffered: without it a test would see nothing until the probe
// exits.
void say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// FNV-1a, 32 bits: the test computes the same over the asset files.
uint32_t fnv1a(const unsigned char* data, size_t size) {
    // Each byte is xored in before the multiplication, and the unsigned overflow wraps modulo
    // 2^32, as the hash requires. Empty data returns the starting value, 811c9dc5.
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
    return h;
}

// A null module means the program itself. The result points into the loaded image, so it is never
// freed. *size is left untouched when nothing is found, so callers set it to 0 first.
const void* resource(const char* name, const char* type, DWORD* size) {
    HRSRC found = FindResourceA(nullptr, name, type);
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(nullptr, found);
    *size = SizeofResource(nullptr, found);
    return loaded ? LockResource(loaded) : nullptr;
}

// A resource name as EnumResourceNames gives it: a number, or a string.
LPCSTR lookupName(const std::string& label) {
    // Turns the decimal text made by collectName back into an integer id: "12" becomes resource
    // 12, while "LOGO" stays a string. In the string case the result points into label, which must
    // outlive it.
    const bool number = !label.empty() && label.find_first_not_of("0123456789") == std::string::npos;
    return number ? MAKEINTRESOURCEA(std::atoi(label.c_str())) : label.c_str();
}

// For an integer id the pointer's own value is the id, so it must not be read as text. Strings are
// copied into the list, and TRUE keeps the enumeration going.
BOOL CALLBACK collectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR list) {
    auto* names = reinterpret_cast<std::vector<std::string>*>(list);
    names->push_back(IS_INTRESOURCE(name) ? std::to_string(reinterpret_cast<uintptr_t>(name)) : std::string(name));
    return TRUE;
}

int resources() {
    std::vector<std::string> data;
    EnumResourceNamesA(nullptr, RT_RCDATA, collectName, reinterpret_cast<LONG_PTR>(&data));
    for (const std::string& name : data) {
        DWORD size = 0;
        const void* bytes = resource(lookupName(name), RT_RCDATA, &size);
        // A resource that can't be loaded prints hash 0, which differs from the hash of an empty
        // one.
        say("rcdata %s %lu %08x", name.c_str(), static_cast<unsigned long>(size),
            bytes ? fnv1a(static_cast<const unsigned char*>(bytes), size) : 0u);
    }

    // A missing string gives length 0, and the zeroed buffer then prints as empty text.
    char text[256] = {};
    const int length = LoadStringA(GetModuleHandleA(nullptr), 1, text, sizeof text);
    say("string 1 %d %s", length, text);

    std::vector<std::string> groups;
    EnumResourceNamesA(nullptr, RT_GROUP_ICON, collectName, reinterpret_cast<LONG_PTR>(&groups));
    for (const std::string& name : groups) {
        DWORD size = 0;
        // A group starts with reserved, type and the count of its images, 16 bits each.
        const auto* dir = static_cast<const WORD*>(resource(lookupName(name), RT_GROUP_ICON, &size));
        // Six bytes are the three 16-bit header fields, so dir[2] is read only when all of them
        // are there; otherwise the count prints as 0.
        say("icon-group %s %u", name.c_str(), dir && size >= 6 ? dir[2] : 0u);
    }
    // Loaded without LR_SHARED, each icon belongs to this code and is destroyed at the end of its
    // round.
    for (int side : {16, 32, 48}) {
        HICON icon =
            static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1), IMAGE_ICON, side, side, 0));
        ICONINFO info = {};
        BITMAP bitmap = {};
        // GetIconInfo makes new bitmaps that the caller must delete. A monochrome icon has no
        // colour bitmap, so the mask is measured instead. On failure the zeroed BITMAP prints as
        // 0x0.
        if (icon && GetIconInfo(icon, &info)) {
            GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
            if (info.hbmColor) DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
        }
        say("icon %d %ldx%ld", side, bitmap.bmWidth, bitmap.bmHeight);
        if (icon) DestroyIcon(icon);
    }

    DWORD size = 0;
    const char* manifest = static_cast<const char*>(resource(MAKEINTRESOURCEA(1), RT_MANIFEST, &size));
    // The resource has no terminating null, so the string is built from its size.
    const std::string text_manifest = manifest ? std::string(manifest, size) : std::string();
    say("manifest %lu permonitorv2 %d win10 %d", static_cast<unsigned long>(size),
        text_manifest.find("PerMonitorV2, PerMonitor") != std::string::npos,
        text_manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos);
    // GetAwarenessFromDpiAwarenessContext gives 2 for both per-monitor versions; only the
    // comparison of contexts tells v2 apart.
    DPI_AWARENESS_CONTEXT context = GetThreadDpiAwarenessContext();
    say("dpi-awareness %d v2 %d", static_cast<int>(GetAwarenessFromDpiAwarenessContext(context)),
        AreDpiAwarenessContextsEqual(context, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2));

    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    // Without version information the size is 0, the vector is empty and the test below goes
    // straight to "version none".
    std::vector<char> info(GetFileVersionInfoSizeA(path, &ignored));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    char* product = nullptr;
    UINT productSize = 0;
    if (!info.empty() && GetFileVersionInfoA(path, 0, static_cast<DWORD>(info.size()), info.data()) &&
        VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedSize) && fixed) {
        // Both fixed and product point into info, so it must live until they are printed. If this
        // language block has no ProductVersion, product stays null and prints as empty text.
        VerQueryValueA(info.data(), "\\StringFileInfo\\040904B0\\ProductVersion", reinterpret_cast<void**>(&product),
                       &productSize);
        // Each DWORD packs two 16-bit parts, high one first: 0x00010002 in dwFileVersionMS prints
        // as 1.2.
        say("version %lu.%lu.%lu.%lu %s", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
            HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS), product ? product : "");
    } else {
        say("version none");
    }
    return 0;
}

// Carries the STATUS argument to windowProc, which receives only message data; window() sets it
// before creating the window.
int exitStatus = 0;

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
        say("key %u", static_cast<unsigned>(wParam));
        PostQuitMessage(exitStatus);
        return 0;
    case WM_LBUTTONDOWN:
        // The coordinates are signed 16-bit halves of lParam. Going through short keeps the sign,
        // so 0xFFFF prints as -1 and not 65535.
        say("click %d %d", static_cast<int>(static_cast<short>(LOWORD(lParam))),
            static_cast<int>(static_cast<short>(HIWORD(lParam))));
        PostQuitMessage(exitStatus);
        return 0;
    // Closing the window another way, such as with Alt+F4, ends with the same status but prints no
    // key or click line.
    case WM_DESTROY: PostQuitMessage(exitStatus); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int window(const char* rgb, int status) {
    exitStatus = status;
    // The text is red first, while a COLORREF keeps red in its lowest byte, so the parts are split
    // and repacked: "FF8000" gives 255, 128, 0.
    const unsigned long value = std::strtoul(rgb, nullptr, 16);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = CreateSolidBrush(RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF));
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "VelquineProbe";
    RegisterClassA(&windowClass);
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    HWND hwnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, windowClass.lpszClassName, kTitle,
                                WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, instance, nullptr);
    if (!hwnd) {
        say("no window %lu", GetLastError());
        return 100;
    }
    // Paints at once, before "shown" is printed, so a test that waits for that line doesn't have
    // to wait for the message loop to draw the colour.
    UpdateWindow(hwnd);
    say("shown %dx%d", width, height);
    MSG msg;
    // GetMessage returns 0 for WM_QUIT and -1 on an error; comparing with > 0 ends the loop on
    // both.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // After WM_QUIT, wParam holds the value given to PostQuitMessage, which is exitStatus.
    return static_cast<int>(msg.wParam);
}

int message(const char* text) {
    // Printed first because MessageBoxA blocks until the box is answered.
    say("asking");
    const int answer = MessageBoxA(nullptr, text, kTitle, MB_OKCANCEL);
    say("answer %d", answer);
    return answer;
}

int styles(const char* title) {
    HWND window = FindWindowA(nullptr, title);
    if (!window) {
        say("no window");
        return 1;
    }
    say("styles %08lx %08lx", static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE)),
        static_cast<unsigned long>(GetWindowLongA(window, GWL_EXSTYLE)));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "resources") return resources();
    if (mode == "window" && argc == 4) return window(argv[2], std::atoi(argv[3]));
    if (mode == "message" && argc == 3) return message(argv[2]);
    if (mode == "styles" && argc == 3) return styles(argv[2]);
    say("usage: probe resources | window RRGGBB STATUS | message TEXT | styles TITLE");
    return 2;
}
