// Owning wrappers for the Win32 handles the program uses: non-copyable, movable, released once.
#pragma once

#include <windows.h>
#include <shlobj.h>
#include <wininet.h>

#include <utility>

template <typename Traits>
class UniqueHandle {
public:
    using Type = typename Traits::Type;

    UniqueHandle() = default;
    explicit UniqueHandle(Type h) : h_(h) {}
    ~UniqueHandle() { Reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, Traits::Empty())) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, Traits::Empty());
        }
        return *this;
    }

    Type Get() const { return h_; }
    explicit operator bool() const { return Traits::IsValid(h_); }
    Type Release() { return std::exchange(h_, Traits::Empty()); }
    void Reset(Type h = Traits::Empty()) {
        if (Traits::IsValid(h_))
            Traits::Close(h_);
        h_ = h;
    }
    // For calls that return the handle through an out parameter.
    Type* Receive() {
        Reset();
        return &h_;
    }

private:
    Type h_ = Traits::Empty();
};

struct KernelHandleTraits {
    using Type = HANDLE;
    static Type Empty() { return nullptr; }
    // Win32 uses both NULL and INVALID_HANDLE_VALUE for "no handle".
    static bool IsValid(Type h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Type h) { ::CloseHandle(h); }
};

struct FindHandleTraits {
    using Type = HANDLE;
    static Type Empty() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Type h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Type h) { ::FindClose(h); }
};

struct RegKeyTraits {
    using Type = HKEY;
    static Type Empty() { return nullptr; }
    static bool IsValid(Type h) { return h != nullptr; }
    static void Close(Type h) { ::RegCloseKey(h); }
};

struct InternetHandleTraits {
    using Type = HINTERNET;
    static Type Empty() { return nullptr; }
    static bool IsValid(Type h) { return h != nullptr; }
    static void Close(Type h) { ::InternetCloseHandle(h); }
};

struct HeapBlockTraits {
    using Type = void*;
    static Type Empty() { return nullptr; }
    static bool IsValid(Type h) { return h != nullptr; }
    static void Close(Type h) { ::HeapFree(::GetProcessHeap(), 0, h); }
};

struct ItemListTraits {
    using Type = PIDLIST_ABSOLUTE;
    static Type Empty() { return nullptr; }
    static bool IsValid(Type h) { return h != nullptr; }
    static void Close(Type h) { ::CoTaskMemFree(h); }
};

using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;
using UniqueFind = UniqueHandle<FindHandleTraits>;
using UniqueKey = UniqueHandle<RegKeyTraits>;
using UniqueInternet = UniqueHandle<InternetHandleTraits>;
using UniqueHeapBlock = UniqueHandle<HeapBlockTraits>;
using UniqueItemList = UniqueHandle<ItemListTraits>;
