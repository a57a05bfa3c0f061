#include "common/Registry.h"

#include "common/Language.h"
#include "resources/Texts.h"

#include <algorithm>

namespace {

// Only one backslash goes: "\Software" becomes "Software", while a second one would stay.
std::wstring RelativeKey(const std::wstring& key) { return !key.empty() && key[0] == L'\\' ? key.substr(1) : key; }

// A text value's data as stored (REG_SZ or REG_EXPAND_SZ, or with `multi` REG_MULTI_SZ), NULs and all.
LSTATUS QueryText(HKEY key, const std::wstring& name, bool multi, std::wstring& data) {
    const auto fits = [multi](DWORD type) {
        return multi ? type == REG_MULTI_SZ : type == REG_SZ || type == REG_EXPAND_SZ;
    };
    DWORD type = REG_NONE, size = 0;
    // Without a buffer the call tells only type and size, so a wrong type is turned down before
    // any data is fetched.
    LSTATUS status = ::RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
    if (status != ERROR_SUCCESS)
        return status;
    if (!fits(type))
        return ERROR_UNSUPPORTED_TYPE;
    // Stored text need not end with its terminators; room for them is made.
    data.assign(size / sizeof(wchar_t) + 2, L'\0');
    // Counted in bytes, with the spare room: "ab" stored with its NUL is 6 bytes, so 5 characters,
    // or 10 bytes, are offered. A value that has meanwhile outgrown this fails with
    // ERROR_MORE_DATA.
    size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    status = ::RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    if (status != ERROR_SUCCESS)
        return status;
    // The value may have been replaced between the two calls, so its type is checked again.
    if (!fits(type))
        return ERROR_UNSUPPORTED_TYPE;
    // size now holds the bytes really read: 6 bytes leave 3 characters, the stored NUL among them.
    data.resize(size / sizeof(wchar_t));
    return ERROR_SUCCESS;
}

} // namespace

LSTATUS RegistryKey::Open(HKEY root, const std::wstring& path, REGSAM access) {
    // Drops a key opened earlier, so that a failed open does not leave the object working on the
    // old one.
    key_.Reset();
    return ::RegOpenKeyExW(root, RelativeKey(path).c_str(), 0, access, key_.Receive());
}

LSTATUS RegistryKey::Create(HKEY root, const std::wstring& path, REGSAM access) {
    key_.Reset();
    return ::RegCreateKeyExW(root, RelativeKey(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                             key_.Receive(), nullptr);
}

LSTATUS RegistryKey::Delete(HKEY root, const std::wstring& path, REGSAM view) {
    return ::RegDeleteKeyExW(root, RelativeKey(path).c_str(), view, 0);
}

bool RegistryKey::HasValue(const std::wstring& name) const {
    return ::RegQueryValueExW(key_.Get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// A key that cannot be queried counts as not empty.
bool RegistryKey::Empty() const {
    DWORD subkeys = 0, values = 0;
    return ::RegQueryInfoKeyW(key_.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                              nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
           subkeys == 0 && values == 0;
}

LSTATUS RegistryKey::QueryDword(const std::wstring& name, DWORD& value) const {
    // size limits the read to 4 bytes, so a REG_QWORD fails with ERROR_MORE_DATA before its type
    // is looked at, while a REG_BINARY of 4 bytes gets as far as the type check.
    DWORD type = REG_NONE, data = 0, size = sizeof(data);
    const LSTATUS status =
        ::RegQueryValueExW(key_.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    if (status != ERROR_SUCCESS)
        return status;
    if (type != REG_DWORD)
        return ERROR_UNSUPPORTED_TYPE;
    value = data;
    return ERROR_SUCCESS;
}

LSTATUS RegistryKey::SetDword(const std::wstring& name, DWORD value) const {
    return ::RegSetValueExW(key_.Get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                            sizeof(value));
}

LSTATUS RegistryKey::SetQword(const std::wstring& name, uint64_t value) const {
    return ::RegSetValueExW(key_.Get(), name.c_str(), 0, REG_QWORD, reinterpret_cast<const BYTE*>(&value),
                            sizeof(value));
}

LSTATUS RegistryKey::QueryString(const std::wstring& name, std::wstring& value) const {
    std::wstring data;
    const LSTATUS status = QueryText(key_.Get(), name, false, data);
    // Without a NUL, find gives npos and substr takes the whole text.
    if (status == ERROR_SUCCESS)
        value = data.substr(0, data.find(L'\0'));
    return status;
}

LSTATUS RegistryKey::SetString(const std::wstring& name, const std::wstring& value, DWORD type) const {
    // The size includes the terminating NUL: "ab" is written as 6 bytes.
    return ::RegSetValueExW(key_.Get(), name.c_str(), 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

LSTATUS RegistryKey::QueryStrings(const std::wstring& name, std::vector<std::wstring>& values) const {
    std::wstring data;
    const LSTATUS status = QueryText(key_.Get(), name, true, data);
    if (status != ERROR_SUCCESS)
        return status;
    values.clear();
    for (size_t start = 0; start < data.size();) {
        // For "a", NUL, "b", NUL, NUL the texts start at 0 and 2, and at 4 end equals start. If
        // the last NUL is missing, min turns npos into the size, so the last text is still taken.
        const size_t end = std::min(data.find(L'\0', start), data.size());
        if (end == start)
            break; // the empty text that ends the list
        values.push_back(data.substr(start, end - start));
        start = end + 1;
    }
    return ERROR_SUCCESS;
}

LSTATUS RegistryKey::SetStrings(const std::wstring& name, const std::vector<std::wstring>& values) const {
    std::wstring data;
    for (const std::wstring& value : values)
        data += value + L'\0';
    // Closes the list: {"a", "b"} becomes 5 characters, and an empty list a single NUL.
    // QueryStrings stops at an empty text, so values after one would not be read back.
    data += L'\0';
    return ::RegSetValueExW(key_.Get(), name.c_str(), 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                            static_cast<DWORD>(data.size() * sizeof(wchar_t)));
}

LSTATUS RegistryKey::DeleteValue(const std::wstring& name) const { return ::RegDeleteValueW(key_.Get(), name.c_str()); }

LSTATUS RegistryKey::QueryValue(const std::wstring& name, DWORD& type, std::vector<BYTE>& data) const {
    for (;;) {
        DWORD size = static_cast<DWORD>(data.size());
        const LSTATUS status = ::RegQueryValueExW(key_.Get(), name.c_str(), nullptr, &type,
                                                  data.empty() ? nullptr : data.data(), &size);
        // Asked with no room, or the value grew meanwhile: again with room for what it holds now.
        if (status == ERROR_MORE_DATA || (status == ERROR_SUCCESS && data.empty() && size > 0)) {
            data.resize(size);
            continue;
        }
        if (status == ERROR_SUCCESS)
            data.resize(size);
        return status;
    }
}

LSTATUS RegistryKey::SetValue(const std::wstring& name, DWORD type, const std::vector<BYTE>& data) const {
    return ::RegSetValueExW(key_.Get(), name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
}

std::vector<std::pair<std::wstring, uint64_t>> RegistryKey::QwordValues() const {
    std::vector<std::pair<std::wstring, uint64_t>> values;
    for (DWORD i = 0;; ++i) {
        wchar_t name[MAX_PATH];
        // The call overwrites both lengths, so they are set anew for each value.
        DWORD nameLength = MAX_PATH, type = 0, size = sizeof(uint64_t);
        uint64_t data = 0;
        const LSTATUS status =
            ::RegEnumValueW(key_.Get(), i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        // A value with more than 8 bytes of data gives ERROR_MORE_DATA and is passed over.
        if (status == ERROR_SUCCESS && type == REG_QWORD && size == sizeof(data))
            values.emplace_back(name, data);
    }
    return values;
}

UserMessage RefusedWrite(const std::wstring& valueName) {
    return Fail(Text(IDS_COMMON_VALUE_NOT_SET, {valueName}), Outcome::RegistryError);
}

UserMessage RefusedDelete(const std::wstring& valueName) {
    return Fail(Text(IDS_COMMON_VALUE_NOT_DELETED, {valueName}), Outcome::RegistryError);
}

UserMessage UnreadValue(LSTATUS status, const std::wstring& valueName) {
    return Fail(Text(status == ERROR_UNSUPPORTED_TYPE ? IDS_COMMON_VALUE_OF_ANOTHER_TYPE : IDS_COMMON_VALUE_NOT_READ,
                     {valueName}),
                Outcome::RegistryError);
}

std::wstring KeyNotRemovedLine(const std::wstring& path) {
    return Text(IDS_COMMON_KEY_NOT_REMOVED, {RelativeKey(path)});
}

UserMessage WriteDword(const RegistryKey& key, const std::wstring& name, DWORD value) {
    return key.SetDword(name, value) == ERROR_SUCCESS ? GoOn() : RefusedWrite(name);
}

UserMessage StoreDword(HKEY root, const std::wstring& key, const std::wstring& name, DWORD value, REGSAM view,
                       const UserMessage& noKey) {
    RegistryKey created;
    if (created.Create(root, key, KEY_ALL_ACCESS | view) != ERROR_SUCCESS)
        return noKey;
    return WriteDword(created, name, value);
}

bool RegValueExists(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view) {
    RegistryKey opened;
    return opened.Open(root, key, KEY_READ | view) == ERROR_SUCCESS && opened.HasValue(name);
}

std::optional<DWORD> RegReadDword(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view) {
    RegistryKey opened;
    DWORD value = 0;
    if (opened.Open(root, key, KEY_READ | view) != ERROR_SUCCESS || opened.QueryDword(name, value) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

std::optional<std::wstring> RegReadString(HKEY root, const std::wstring& key, const std::wstring& name,
                                          REGSAM view) {
    RegistryKey opened;
    std::wstring value;
    if (opened.Open(root, key, KEY_READ | view) != ERROR_SUCCESS || opened.QueryString(name, value) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

LSTATUS RegReadBool(HKEY root, const std::wstring& key, const std::wstring& name, bool& value, REGSAM view) {
    RegistryKey opened;
    DWORD number = 0;
    LSTATUS status = opened.Open(root, key, KEY_READ | view);
    if (status == ERROR_SUCCESS)
        status = opened.QueryDword(name, number);
    if (status == ERROR_SUCCESS)
        value = number != 0;
    return status;
}

LSTATUS RegWriteBool(HKEY root, const std::wstring& key, const std::wstring& name, bool value, REGSAM view) {
    return RegWriteInteger(root, key, name, value ? 1 : 0, view);
}

LSTATUS RegWriteInteger(HKEY root, const std::wstring& key, const std::wstring& name, int value, REGSAM view) {
    RegistryKey created;
    const LSTATUS made = created.Create(root, key, KEY_ALL_ACCESS | view);
    return made != ERROR_SUCCESS ? made : created.SetDword(name, static_cast<DWORD>(value));
}
