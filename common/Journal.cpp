#include "common/Journal.h"

#include "common/Registry.h"

#include <algorithm>

namespace {

std::wstring WithoutOuterDelimiters(std::wstring path) {
    while (!path.empty() && path.back() == L'\\')
        path.pop_back();
    return path.substr(std::min(path.find_first_not_of(L'\\'), path.size()));
}

// The key above, or empty at the root.
std::wstring Parent(const std::wstring& path) {
    const size_t last = path.find_last_of(L'\\');
    return last == std::wstring::npos ? std::wstring() : path.substr(0, last);
}

template <typename T>
std::vector<BYTE> Bytes(const T& value) {
    const BYTE* start = reinterpret_cast<const BYTE*>(&value);
    return std::vector<BYTE>(start, start + sizeof(value));
}

void DeleteKeyIfEmpty(const RegistryPath& key) {
    RegistryKey opened;
    if (opened.Open(key.root, key.path, KEY_READ | key.view) == ERROR_SUCCESS && opened.Empty()) {
        opened = RegistryKey();
        RegistryKey::Delete(key.root, key.path, key.view);
    }
}

} // namespace

Journal::~Journal() {
    for (auto undo = undo_.rbegin(); undo != undo_.rend(); ++undo)
        (*undo)();
}

void Journal::Commit() {
    undo_.clear();
    for (const std::wstring& path : deleteWhenCommitted_)
        ::DeleteFileW(path.c_str());
    deleteWhenCommitted_.clear();
}

LSTATUS Journal::CreateKey(const RegistryPath& key) {
    const std::wstring path = WithoutOuterDelimiters(key.path);
    std::vector<std::wstring> missing; // the deepest first
    for (std::wstring level = path; !level.empty(); level = Parent(level)) {
        RegistryKey probe;
        if (probe.Open(key.root, level, KEY_READ | key.view) != ERROR_FILE_NOT_FOUND)
            break;
        missing.push_back(level);
    }
    // Even a creation that failed may have made the upper levels.
    for (auto level = missing.rbegin(); level != missing.rend(); ++level)
        undo_.push_back([made = RegistryPath{key.root, *level, key.view}] { DeleteKeyIfEmpty(made); });
    RegistryKey created;
    return created.Create(key.root, path, KEY_QUERY_VALUE | KEY_SET_VALUE | key.view);
}

LSTATUS Journal::DeleteEmptyKey(const RegistryPath& key) {
    RegistryKey opened;
    const LSTATUS status = opened.Open(key.root, key.path, KEY_READ | key.view);
    if (status == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;
    if (status != ERROR_SUCCESS)
        return status;
    if (!opened.Empty())
        return ERROR_SUCCESS;
    opened = RegistryKey();
    undo_.push_back([key] {
        RegistryKey again;
        again.Create(key.root, key.path, KEY_READ | key.view);
    });
    return RegistryKey::Delete(key.root, key.path, key.view);
}

LSTATUS Journal::SetDword(const RegistryPath& key, const std::wstring& name, DWORD value) {
    return Change(key, name, true, REG_DWORD, Bytes(value));
}

LSTATUS Journal::SetQword(const RegistryPath& key, const std::wstring& name, uint64_t value) {
    return Change(key, name, true, REG_QWORD, Bytes(value));
}

LSTATUS Journal::SetString(const RegistryPath& key, const std::wstring& name, const std::wstring& value) {
    const BYTE* start = reinterpret_cast<const BYTE*>(value.c_str());
    return Change(key, name, true, REG_SZ, std::vector<BYTE>(start, start + (value.size() + 1) * sizeof(wchar_t)));
}

LSTATUS Journal::DeleteValue(const RegistryPath& key, const std::wstring& name) {
    return Change(key, name, false, REG_NONE, {});
}

LSTATUS Journal::Change(const RegistryPath& key, const std::wstring& name, bool set, DWORD type,
                        const std::vector<BYTE>& data) {
    RegistryKey opened;
    LSTATUS status = opened.Open(key.root, key.path, KEY_QUERY_VALUE | KEY_SET_VALUE | key.view);
    if (status != ERROR_SUCCESS)
        return status;
    DWORD oldType = REG_NONE;
    std::vector<BYTE> oldData;
    status = opened.QueryValue(name, oldType, oldData);
    const bool existed = status == ERROR_SUCCESS;
    if (!existed && status != ERROR_FILE_NOT_FOUND)
        return status; // what cannot be recorded is not changed
    if (!set && !existed)
        return ERROR_SUCCESS;
    // Recorded before the change: putting back a value that did not change changes nothing.
    undo_.push_back([key, name, existed, oldType, oldData] {
        RegistryKey back;
        if (back.Open(key.root, key.path, KEY_SET_VALUE | key.view) == ERROR_SUCCESS)
            existed ? back.SetValue(name, oldType, oldData) : back.DeleteValue(name);
    });
    return set ? opened.SetValue(name, type, data) : opened.DeleteValue(name);
}

bool Journal::CopyNew(const std::wstring& source, const std::wstring& target) {
    if (!::CopyFileW(source.c_str(), target.c_str(), TRUE))
        return false;
    undo_.push_back([target] { ::DeleteFileW(target.c_str()); });
    return true;
}

bool Journal::Move(const std::wstring& from, const std::wstring& to) {
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
        return false;
    undo_.push_back([from, to] { ::MoveFileExW(to.c_str(), from.c_str(), MOVEFILE_WRITE_THROUGH); });
    return true;
}

void Journal::DeleteWhenCommitted(const std::wstring& path) { deleteWhenCommitted_.push_back(path); }
