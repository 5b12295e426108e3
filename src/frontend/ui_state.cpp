// The portable part of the front ends' user-interface operations: the kept password and the
// replace answers decided by the settings. Every front end (Win32 dialogs, console, test recorder)
// uses these.
#include "frontend/ui_state.hpp"

#include "extraction/settings.hpp"
#include "foundation/file_system.hpp"
#include "foundation/platform.hpp"
#include "foundation/strings.hpp"
#include "integrity/secure_wipe.hpp"

bool TakeKeptPassword(char* out, int32_t size) {
    if (out == nullptr || size <= 0 || sfxSettings.password[0] == 0) return false;
    StrCopyBounded(out, sfxSettings.password, static_cast<size_t>(size));
    return true;
}

bool AcceptPassword(const char* entered, char* out, int32_t size) {
    if (out == nullptr || size <= 0) return false;
    if (entered == nullptr || entered[0] == 0) {
        out[0] = 0;
        return false;  // an empty password: the next question asks again
    }
    size_t limit = static_cast<size_t>(size) < sizeof(sfxSettings.password)
                       ? static_cast<size_t>(size)
                       : sizeof(sfxSettings.password);
    StrCopyBounded(sfxSettings.password, entered, limit);
    StrCopyBounded(out, sfxSettings.password, static_cast<size_t>(size));
    return true;
}

void CancelPassword(char* out, int32_t size) {
    if (out != nullptr && size > 0) WipeSecret(out, static_cast<uint32_t>(size));
    uiState.cancelState = kCancelByUser;
}

bool ReplaceDecidedBySettings(char* answer, const char* name) {
    if (sfxSettings.overwriteAll) {
        SetReplaceAnswer(answer, kReplaceYes, name);
        return true;
    }
    if (sfxSettings.skipExisting) {
        SetReplaceAnswer(answer, kReplaceNo, name);
        return true;
    }
    return false;
}

void SetReplaceAnswer(char* answer, char value, const char* name) {
    // Replacing clears the old file's attributes so that a read-only file can go.
    if (value == kReplaceYes && name != nullptr) ClearAttributesOf(name, nullptr);
    if (value == kReplaceCancel) uiState.cancelState = kCancelByUser;
    *answer = value;
}

void ReplaceForAll(bool overwrite) {
    if (overwrite)
        sfxSettings.overwriteAll = true;
    else
        sfxSettings.skipExisting = true;
}
