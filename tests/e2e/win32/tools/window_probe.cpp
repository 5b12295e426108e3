// Test helper run under Wine beside the module: finds a top-level window by its exact
// title and reports on its controls, so the end-to-end scripts can check texts and find
// where to click.
//   window_probe list TITLE          every child: id, class, visible, enabled, rect, text
//   window_probe text TITLE ID       the text of one control
//   window_probe center TITLE [ID]   screen coordinates of the centre of the window or control
//   window_probe state TITLE ID      "visible enabled" as two 0/1 digits
//   window_probe exists TITLE        exit code 0 when such a window is visible
//   window_probe focus TITLE         the id of the dialog's control that has the keyboard focus
//   window_probe frame TITLE [ID]    "width height exstyle" of the window or control (exstyle in
//   hex)
// Exit code 1 when the window or control is missing, 2 on a bad command line.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

HWND FindTopLevel(const char* title) {
    HWND window = FindWindowA(nullptr, title);
    return window != nullptr && IsWindowVisible(window) ? window : nullptr;
}

std::string TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length))
        return "";
    std::string text(length + 1, '\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&text[0]),
                             SMTO_ABORTIFHUNG, 2000, &copied))
        return "";
    text.resize(copied);
    return text;
}

// One line per control; line breaks inside texts are shown as \n.
BOOL CALLBACK ListChild(HWND child, LPARAM) {
    char className[128];
    GetClassNameA(child, className, sizeof className);
    RECT r;
    GetWindowRect(child, &r);
    std::string text = TextOf(child);
    std::string shown;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n')
            shown += "\\n";
        else
            shown += c;
    }
    std::printf("%d|%s|%d|%d|%ld,%ld,%ld,%ld|%s\n", GetDlgCtrlID(child), className,
                IsWindowVisible(child) ? 1 : 0, IsWindowEnabled(child) ? 1 : 0, r.left, r.top,
                r.right, r.bottom, shown.c_str());
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: window_probe list|text|center|state|exists|focus TITLE [ID]\n");
        return 2;
    }
    std::string command = argv[1];
    HWND window = FindTopLevel(argv[2]);
    if (window == nullptr) return 1;
    if (command == "exists") return 0;
    if (command == "focus") {
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ||
            info.hwndFocus == nullptr)
            return 1;
        // The focus may sit in a part of a control (the edit field of a combo box).
        HWND control = info.hwndFocus;
        while (control != nullptr && GetParent(control) != window) control = GetParent(control);
        if (control == nullptr) return 1;
        std::printf("%d\n", GetDlgCtrlID(control));
        return 0;
    }
    if (command == "list") {
        EnumChildWindows(window, ListChild, 0);
        return 0;
    }
    HWND target = window;
    if (argc >= 4) {
        target = GetDlgItem(window, std::atoi(argv[3]));
        if (target == nullptr) return 1;
    }
    if (command == "text") {
        std::printf("%s\n", TextOf(target).c_str());
    } else if (command == "center") {
        RECT r;
        GetWindowRect(target, &r);
        std::printf("%ld %ld\n", (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    } else if (command == "frame") {
        RECT r;
        GetWindowRect(target, &r);
        std::printf("%ld %ld %lx\n", r.right - r.left, r.bottom - r.top,
                    static_cast<unsigned long>(GetWindowLongA(target, GWL_EXSTYLE)));
    } else if (command == "state") {
        std::printf("%d%d\n", IsWindowVisible(target) ? 1 : 0, IsWindowEnabled(target) ? 1 : 0);
    } else {
        return 2;
    }
    return 0;
}
