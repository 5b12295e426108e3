// The remembered destinations on Win32: string values under
// HKEY_CURRENT_USER\Software\Velmora SFX.
#include <windows.h>

#include "setup/shell_calls.hpp"

namespace {

// Value names live in one key under the current user, so each user keeps their own destinations
// and no elevated rights are needed to read or write them.
const char SavedPathKey[] = "Software\\Velmora SFX";

}  // namespace

// At most size - 1 bytes are requested, which keeps one byte for a terminator the stored value may
// lack. A zero size or a missing key gives false without touching out.
bool ReadSavedPathValue(const char* valueName, char* out, uint32_t size) {
    if (size == 0) return false;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SavedPathKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD length = size - 1;
    LONG result =
        RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(out), &length);
    RegCloseKey(key);
    // Only REG_SZ counts, so an expandable or binary value under the same name reads as absent.
    // The returned length may already include the value's own zero; writing a zero there ends the
    // string either way.
    if (result != ERROR_SUCCESS || type != REG_SZ) return false;
    out[length < size ? length : size - 1] = 0;
    return true;
}

bool WriteSavedPathValue(const char* valueName, const char* data) {
    HKEY key;
    DWORD disposition = 0;
    // The key is created on the first write if it is not there yet.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, SavedPathKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &key, &disposition) != ERROR_SUCCESS)
        return false;
    // The byte count includes the terminating zero, so a later read gets a terminated string back.
    LONG result = RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                                 static_cast<DWORD>(lstrlenA(data) + 1));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}
