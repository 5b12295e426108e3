// The replace prompt: a file to be extracted already exists. Its Rename button opens the
// rename prompt (rename_dialog.cpp).
#include <windows.h>
#include <shellapi.h>

#include "extraction/settings.hpp"
#include "foundation/paths.hpp"
#include "foundation/strings.hpp"
#include "resources/resource_ids.h"
#include "foundation/message_text.hpp"
#include "frontend/number_format.hpp"
#include "foundation/ui_operations.hpp"
#include "frontend/ui_state.hpp"
#include "frontend/win32_gui/dialog_base.hpp"
#include "foundation/win32/handles.hpp"
#include "frontend/win32_gui/prompts.hpp"

namespace {

// Results of the replace prompt.
enum ReplaceResult : INT_PTR {
    // These are the values that End passes to RunModal's result, and AskReplace switches on them.
    // Any other result, such as a dialog that could not be created, falls to its default case.
    ReplaceYes = 1,
    ReplaceNo = 2,
    ReplaceYesToAll = 3,
    ReplaceRename = 4,
    ReplaceCancel = 5,
    ReplaceNoToAll = 6,
};

// GetDateFormatA and GetTimeFormatA are given this size while the buffers have one more byte. A
// call that fails leaves its part empty, so the line still begins with the "modified on" text.
const int kDateTextSize = 50;

// "modified on <date> <time>" into out (FormatLimit bytes).
void FormatModified(const SYSTEMTIME& time, char* out) {
    char date[kDateTextSize + 1];
    char clock[kDateTextSize + 1];
    if (GetDateFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, date, kDateTextSize) == 0)
        date[0] = 0;
    if (GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, clock, kDateTextSize) ==
        0)
        clock[0] = 0;
    FormatN(out, FormatLimit, "%s %s %s", MessageText(MsgModifiedOn), date, clock);
}

// "<size> bytes" into out (FormatLimit bytes). Sizes of 2 GiB and more are shown whole.
void FormatSize(uint64_t size, char* out) {
    // A 64-bit value has at most 20 digits, plus 6 separators and the terminator, which makes 27
    // bytes, so 32 bytes is enough.
    char number[32];
    FormatUnsignedWith(size, ThousandsSeparator(), number, sizeof(number));
    FormatN(out, FormatLimit, "%s %s", number, MessageText(MsgBytes));
}

class ReplaceDialog : public DialogBase {
public:
    ReplaceDialog(const char* name, uint32_t newSize, uint32_t newTime)
        : fileName_(name), newSize_(newSize), newTime_(newTime) {}

protected:
    INT_PTR OnInitDialog() override {
        char name[kNameBufferSize];
        StrCopyBounded(name, fileName_, sizeof(name));
        SlashesToBackslashes(name, nullptr, 0);
        SetDlgItemTextA(window_, IDC_REPLACE_NAME, name);

        SHFILEINFOA info;
        MemFill(&info, 0, sizeof(info));
        // icon_ takes over the shell's icon, and the same icon is shown for both the existing and
        // the new file.
        if (SHGetFileInfoA(name, 0, &info, sizeof(info), SHGFI_ICON) != 0) icon_.Reset(info.hIcon);
        SetIcon(IDC_OLD_ICON);

        WIN32_FIND_DATAA found;
        // The FindHandle closes the search when OnInitDialog returns.
        FindHandle search(FindFirstFileA(name, &found));
        // Returning here also skips the new file's icon, date and size, so those controls keep
        // their resource text.
        if (!search.Valid()) return TRUE;  // no sizes and dates for a file that is gone
        bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;

        char line[FormatLimit];
        FILETIME local;
        SYSTEMTIME time;
        if (FileTimeToLocalFileTime(&found.ftLastWriteTime, &local) &&
            FileTimeToSystemTime(&local, &time)) {
            FormatModified(time, line);
            SetDlgItemTextA(window_, IDC_OLD_DATE, line);
        }
        if (!isFolder) {
            // The size is joined from its two halves; for example, high 1 and low 5 give
            // 4294967301.
            FormatSize((static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow,
                       line);
            SetDlgItemTextA(window_, IDC_OLD_SIZE, line);
        }
        SetIcon(IDC_NEW_ICON);

        // The new file's time is shown as stored, without a time-zone conversion.
        FILETIME stored;
        // newTime_ holds the DOS date in its high word and the DOS time in its low word.
        if (DosDateTimeToFileTime(HIWORD(newTime_), LOWORD(newTime_), &stored) &&
            FileTimeToSystemTime(&stored, &time)) {
            FormatModified(time, line);
            SetDlgItemTextA(window_, IDC_NEW_DATE, line);
        }
        // For a folder, the new size is shown only when it is non-zero.
        if (!isFolder || newSize_ != 0) {
            FormatSize(newSize_, line);
            SetDlgItemTextA(window_, IDC_NEW_SIZE, line);
        }
        return TRUE;
    }

    void OnCommand(int id, int) override {
        switch (id) {
        case IDC_REPLACE_YES:
            End(ReplaceYes);
            break;
        case IDC_REPLACE_NO:
            End(ReplaceNo);
            break;
        case IDC_REPLACE_YES_ALL:
            End(ReplaceYesToAll);
            break;
        case IDC_REPLACE_RENAME:
            End(ReplaceRename);
            break;
        case IDC_REPLACE_CANCEL:
        case IDCANCEL:
            End(ReplaceCancel);
            break;
        case IDC_REPLACE_NO_ALL:
            End(ReplaceNoToAll);
            break;
        }
    }

private:
    // Without an icon, both icon controls keep what the resource gives them.
    void SetIcon(int id) {
        if (icon_.Valid())
            SendDlgItemMessageA(window_, id, STM_SETICON, reinterpret_cast<WPARAM>(icon_.Get()), 0);
    }

    const char* fileName_;
    uint32_t newSize_;
    uint32_t newTime_;
    IconHandle icon_;  // destroyed with the dialog object, after the controls
};

}  // namespace

void AskReplace(char* answer, char* name, uint32_t size, uint32_t dosTime) {
    HWND owner = static_cast<HWND>(uiState.mainWindow);
    for (;;) {
        // This check runs on every round, so a prompt shown again after a cancelled rename is
        // first checked against the settings.
        if (ReplaceDecidedBySettings(answer, name)) return;
        ReplaceDialog dialog(name, size, dosTime);
        switch (dialog.RunModal("REPLACEFILEDLG", owner)) {
        case ReplaceYes:
            SetReplaceAnswer(answer, kReplaceYes, name);
            return;
        case ReplaceNo:
            SetReplaceAnswer(answer, kReplaceNo, name);
            return;
        case ReplaceYesToAll:
            // The choice is recorded for the files that follow, and this file is answered Yes as
            // well.
            ReplaceForAll(true);
            SetReplaceAnswer(answer, kReplaceYes, name);
            return;
        case ReplaceRename: {
            // On OK, the rename prompt writes the new name, at most 79 characters, into name
            // itself before the answer is set.
            if (RunRenameDialog(owner, name)) {
                SetReplaceAnswer(answer, kReplaceRename, name);
                return;
            }
            break;  // cancelled: the replace prompt again
        }
        case ReplaceCancel:
            SetReplaceAnswer(answer, kReplaceCancel, name);
            return;
        case ReplaceNoToAll:
            ReplaceForAll(false);
            SetReplaceAnswer(answer, kReplaceNo, name);
            return;
        // This case is reached for 0, -1 or any unknown value, and answer is left as it was.
        default:
            return;  // the question cannot be shown: no answer
        }
    }
}
