#pragma once
// The plumbing every dialog of the module shares: a static procedure that finds the
// dialog object of a window and forwards to its members. Each dialog procedure calls
// DialogHook first, with the dialog's resource name, before it handles any message.
#include <windows.h>

class DialogBase {
public:
    // Opens the dialog resource `name` as a modal dialog owned by owner (may be null) and
    // returns the result given to End, or -1 when the dialog could not be shown.
    INT_PTR RunModal(const char* name, HWND owner);

protected:
    DialogBase() : window_(nullptr), name_(nullptr) {}
    ~DialogBase() {}
    DialogBase(const DialogBase&) = delete;
    DialogBase& operator=(const DialogBase&) = delete;

    // WM_INITDIALOG; true lets the system set the default focus.
    virtual INT_PTR OnInitDialog() { return TRUE; }
    // WM_COMMAND from a control, or IDOK / IDCANCEL from the keyboard and the close box.
    virtual void OnCommand(int id, int code) = 0;
    // Any other message; FALSE leaves it to the system.
    virtual INT_PTR OnMessage(UINT, WPARAM, LPARAM) { return FALSE; }

    void End(INT_PTR result) { EndDialog(window_, result); }
    HWND Item(int id) const { return GetDlgItem(window_, id); }

    HWND window_;
    const char* name_;

private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
