// Shortcuts on Win32: the shell's link object, saved through IPersistFile; the special
// folders from the shell's item lists.
#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <ole2.h>
#include <shlobj.h>

#include "foundation/paths.hpp"
#include "foundation/strings.hpp"
#include "setup/program_runner.hpp"
#include "setup/shell_calls.hpp"

namespace {

// Defined here so that the module needs no GUID library.
const GUID ClsidShellLink = {
    0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID IidShellLinkA = {
    0x000214EE, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID IidPersistFile = {
    0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Releases a COM interface when the scope ends.
template <class T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (pointer != nullptr) pointer->Release();
    }
    // Copying is forbidden so that each interface is released exactly once.
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    T* operator->() const { return pointer; }
    // Hands the raw slot to CoCreateInstance or QueryInterface, which store an interface holding
    // one reference that the destructor gives back.
    void** Out() { return reinterpret_cast<void**>(&pointer); }
    T* pointer = nullptr;
};

// The link is built in memory and only the final Save writes the file, so a failure before it
// leaves nothing on disk.
bool SaveLink(const char* target, const char* description, const char* fileName,
              const char* arguments, const char* icon) {
    ComRef<IShellLinkA> link;
    if (FAILED(CoCreateInstance(ClsidShellLink, nullptr, CLSCTX_INPROC_SERVER, IidShellLinkA,
                                link.Out())))
        return false;
    link->SetPath(target);
    if (description != nullptr) link->SetDescription(description);
    if (icon != nullptr) link->SetIconLocation(icon, 0);
    if (arguments != nullptr) link->SetArguments(arguments);
    char folder[kNameBufferSize];
    StrCopyBounded(folder, target, sizeof(folder));
    // The working folder is a copy of the target with its name part removed; when nothing is left,
    // no working folder is set.
    RemoveName(folder);
    if (folder[0] != 0) link->SetWorkingDirectory(folder);

    ComRef<IPersistFile> file;
    if (FAILED(link->QueryInterface(IidPersistFile, file.Out()))) return false;
    WCHAR wideName[MAX_PATH];
    // IPersistFile::Save takes a wide name, so the ANSI name is converted with the system code
    // page. A name that does not fit in MAX_PATH wide characters fails the conversion and returns
    // false.
    if (MultiByteToWideChar(CP_ACP, 0, fileName, -1, wideName, MAX_PATH) == 0) return false;
    return SUCCEEDED(file->Save(wideName, TRUE));
}

}  // namespace

bool SaveShellLink(const char* target, const char* description, const char* fileName,
                   const char* arguments, const char* icon) {
    // Both ComRef objects live inside SaveLink and are released when it returns, before
    // OleUninitialize runs here.
    OleInitialize(nullptr);
    bool saved = SaveLink(target, description, fileName, arguments, icon);
    OleUninitialize();
    return saved;
}

// out must hold MAX_PATH bytes, as SHGetPathFromIDListA requires. On any failure it stays empty,
// and MakeShortcut then makes no shortcut.
void GetSpecialFolder(int32_t csidl, char* out) {
    out[0] = 0;
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator))) return;
    LPITEMIDLIST items = nullptr;
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, csidl, &items)) && items != nullptr) {
        if (!SHGetPathFromIDListA(items, out)) out[0] = 0;
        // The item list comes from the shell allocator, so it is freed through that allocator
        // before the allocator is released.
        allocator->Free(items);
    }
    allocator->Release();
}

void NotifyFolderChanged(const char* folder) {
    // SHCNF_PATHA marks folder as an ANSI path string.
    SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA, folder, nullptr);
}
