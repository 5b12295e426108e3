#include "frontend/win32_gui/dialog_base.hpp"

#include "frontend/win32_gui/dialog_hook.hpp"

namespace {
// The dialog being opened: its first messages (WM_SETFONT) arrive before WM_INITDIALOG
// hands over the object. One thread, and a dialog opened from inside another starts only
// after the outer one has taken its object.
DialogBase* opening = nullptr;
}  // namespace

INT_PTR DialogBase::RunModal(const char* name, HWND owner) {
    name_ = name;
    opening = this;
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), name, owner, Procedure,
                                     reinterpret_cast<LPARAM>(this));
    opening = nullptr;
    window_ = nullptr;
    return result;
}

INT_PTR CALLBACK DialogBase::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogBase* self = reinterpret_cast<DialogBase*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr) {
        self = message == WM_INITDIALOG ? reinterpret_cast<DialogBase*>(lParam) : opening;
        if (self == nullptr) return FALSE;
        opening = nullptr;
        self->window_ = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    DialogHook(window, message, self->name_);
    switch (message) {
    case WM_INITDIALOG:
        return self->OnInitDialog();
    case WM_COMMAND:
        self->OnCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_NCDESTROY:
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        return FALSE;
    default:
        return self->OnMessage(message, wParam, lParam);
    }
}
