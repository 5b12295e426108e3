// Dialog localisation from the translation table. Without a table the dialogs keep the
// texts, sizes and left-to-right layout of their templates. Texts longer than the buffers
// here (1023 bytes, 511 for a size entry) are cut by Translate.
#include "frontend/win32_gui/dialog_hook.hpp"

#include "foundation/message_text.hpp"
#include "foundation/strings.hpp"

bool rightToLeft = false;

namespace {

constexpr int kTextSize = 1024;
constexpr int kSizeEntrySize = 512;
constexpr int kMaxChildren = 512;

// The decimal digits at text; no digit gives 0.
int32_t LeadingNumber(const char* text) {
    int32_t value = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        if (value < 100000) value = value * 10 + (*text - '0');
    }
    return value;
}

// An empty text is left alone: its key is the dialog's size entry.
void TranslateWindowText(HWND window, const char* name) {
    char text[kTextSize];
    text[0] = 0;
    GetWindowTextA(window, text, kTextSize);
    if (text[0] == 0) return;
    Translate(text, text, kTextSize, name, '$');
    SetWindowTextA(window, text);
}

}  // namespace

void MirrorWindow(HWND window) {
    if (!rightToLeft) return;
    SetWindowLongA(window, GWL_EXSTYLE, GetWindowLongA(window, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
}

void DetectLayout() {
    if (FindResourceA(GetModuleHandleA(nullptr), "RTL", MAKEINTRESOURCEA(5)) != nullptr) {
        rightToLeft = true;
        return;
    }
    char layout[kTextSize];
    Translate("LTR", layout, sizeof(layout), "LTR", '$');
    rightToLeft = StrEqual(layout, "RTL");
}

void LocalizeDialog(HWND window, const char* name) {
    char sizeEntry[kSizeEntrySize];
    Translate("", sizeEntry, sizeof(sizeEntry), name, '$');
    int32_t horizontal = 100;
    int32_t vertical = 100;
    const char* star = StrChr(sizeEntry, '*');
    if (star != nullptr) {
        horizontal = LeadingNumber(sizeEntry);
        vertical = LeadingNumber(star + 1);
    }
    const bool scale = horizontal != 100 || vertical != 100;

    RECT outer;
    RECT client;
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    const int32_t frameX = (outer.right - outer.left + 1) - client.right;
    int32_t frameY = (outer.bottom - outer.top + 1) - client.bottom;
    if (scale) {
        SetWindowPos(window, nullptr, 0, 0, client.right * horizontal / 100 + frameX,
                     client.bottom * vertical / 100 + frameY,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOOWNERZORDER);
    }
    TranslateWindowText(window, name);
    frameY -= GetSystemMetrics(SM_CYDLGFRAME);

    // A mirrored dialog places its controls from its right edge, which the resizing
    // above has moved (and the controls with it).
    const bool mirrored = (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
    RECT resized;
    GetWindowRect(window, &resized);
    HWND first = GetWindow(window, GW_CHILD);
    HWND child = first;
    for (int i = 0; i < kMaxChildren && child != nullptr; i++) {
        TranslateWindowText(child, name);
        if (scale) {
            RECT r;
            GetWindowRect(child, &r);
            const int32_t offsetX = mirrored ? resized.right - r.right : r.left - outer.left;
            // Signed arithmetic throughout: a control left of or above the frame moves by
            // a truncated, not a floored, amount.
            SetWindowPos(child, nullptr, (offsetX - frameX / 2) * horizontal / 100,
                         (r.top - outer.top - frameY) * vertical / 100,
                         (r.right - r.left + 1) * horizontal / 100,
                         (r.bottom - r.top + 1) * vertical / 100, SWP_NOZORDER | SWP_NOOWNERZORDER);
        }
        child = GetWindow(child, GW_HWNDNEXT);
        if (child == first) break;
    }
}

void DialogHook(HWND window, UINT message, const char* name) {
    if (message == WM_SETFONT) {
        MirrorWindow(window);
    } else if (message == WM_INITDIALOG) {
        LocalizeDialog(window, name);
    }
}
