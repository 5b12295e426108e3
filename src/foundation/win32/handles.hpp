#pragma once
// Move-only owners of system objects, so that every handle is released on every path.
// Releasing keeps the system's last-error code, so a failure can still be reported after
// the clean-up that follows it.
#include <windows.h>
#include <unknwn.h>

template <class Traits>
class UniqueHandle {
public:
    typedef typename Traits::Type Type;

    UniqueHandle() : handle_(Traits::Invalid()) {}
    explicit UniqueHandle(Type handle) : handle_(handle) {}
    ~UniqueHandle() { Reset(); }
    UniqueHandle(UniqueHandle&& other) : handle_(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    Type Get() const { return handle_; }
    bool Valid() const { return handle_ != Traits::Invalid(); }
    Type Release() {
        Type handle = handle_;
        handle_ = Traits::Invalid();
        return handle;
    }
    void Reset(Type handle = Traits::Invalid()) {
        if (Valid()) {
            DWORD saved = GetLastError();
            Traits::Close(handle_);
            SetLastError(saved);
        }
        handle_ = handle;
    }

private:
    Type handle_;
};

struct KernelHandleTraits {
    typedef HANDLE Type;
    static Type Invalid() { return nullptr; }
    static void Close(Type handle) { CloseHandle(handle); }
};
struct FindHandleTraits {
    typedef HANDLE Type;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Type handle) { FindClose(handle); }
};
struct LibraryTraits {
    typedef HMODULE Type;
    static Type Invalid() { return nullptr; }
    static void Close(Type handle) { FreeLibrary(handle); }
};
struct GdiObjectTraits {
    typedef HGDIOBJ Type;
    static Type Invalid() { return nullptr; }
    static void Close(Type handle) { DeleteObject(handle); }
};
struct IconTraits {
    typedef HICON Type;
    static Type Invalid() { return nullptr; }
    static void Close(Type handle) { DestroyIcon(handle); }
};
struct GlobalMemoryTraits {
    typedef HGLOBAL Type;
    static Type Invalid() { return nullptr; }
    static void Close(Type handle) { GlobalFree(handle); }
};

typedef UniqueHandle<KernelHandleTraits> KernelHandle;
typedef UniqueHandle<FindHandleTraits> FindHandle;
typedef UniqueHandle<LibraryTraits> LibraryHandle;
typedef UniqueHandle<GdiObjectTraits> GdiObjectHandle;
typedef UniqueHandle<IconTraits> IconHandle;
typedef UniqueHandle<GlobalMemoryTraits> GlobalMemoryHandle;

// A COM interface pointer that releases what it holds; failures are returned, never thrown.
template <class T>
class ComPtr {
public:
    ComPtr() : pointer_(nullptr) {}
    ~ComPtr() { Reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    T* Get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    // The address to receive a new pointer; what was held is released first.
    T** Receive() {
        Reset();
        return &pointer_;
    }
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }
    void Reset() {
        if (pointer_ != nullptr) pointer_->Release();
        pointer_ = nullptr;
    }
    // Asks the held object for another interface into target; true on success.
    template <class U>
    bool QueryInto(REFIID iid, ComPtr<U>& target) const {
        return pointer_ != nullptr &&
               SUCCEEDED(pointer_->QueryInterface(iid, target.ReceiveVoid())) &&
               target.Get() != nullptr;
    }

private:
    T* pointer_;
};
