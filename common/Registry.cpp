#include "common/Registry.h"

namespace {

// Key paths may start with one "\"; they are always taken from the root.
std::wstring RelativeKey(const std::wstring& key) {
    return !key.empty() && key[0] == L'\\' ? key.substr(1) : key;
}

std::wstring Format(const wchar_t* text, const std::wstring& name) {
    std::wstring s = text;
    s.replace(s.find(L"%s"), 2, name);
    return s;
}

// Keeps only the registry-view flags of an access mask.
REGSAM ViewOf(REGSAM access) { return access & (KEY_WOW64_32KEY | KEY_WOW64_64KEY); }

} // namespace

bool TRegistry::OpenKeyReadOnly(const std::wstring& key) {
    key_.Reset();
    return ::RegOpenKeyExW(root_, RelativeKey(key).c_str(), 0, KEY_READ | ViewOf(access_), key_.Receive()) ==
           ERROR_SUCCESS;
}

bool TRegistry::OpenKey(const std::wstring& key, bool canCreate) {
    key_.Reset();
    const std::wstring path = RelativeKey(key);
    if (canCreate)
        return ::RegCreateKeyExW(root_, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access_, nullptr,
                                 key_.Receive(), nullptr) == ERROR_SUCCESS;
    return ::RegOpenKeyExW(root_, path.c_str(), 0, access_, key_.Receive()) == ERROR_SUCCESS;
}

bool TRegistry::ValueExists(const std::wstring& name) const {
    return ::RegQueryValueExW(key_.Get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// A 4-byte buffer: longer data fails the read itself; other types are for the caller to refuse.
bool TRegistry::Query(const std::wstring& name, DWORD& type, DWORD& data) const {
    DWORD size = sizeof(data);
    return ::RegQueryValueExW(key_.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) ==
           ERROR_SUCCESS;
}

int TRegistry::ReadInteger(const std::wstring& name) const {
    DWORD type = REG_NONE, data = 0;
    if (!Query(name, type, data))
        throw ERegistryException(Format(L"Failed to get data for '%s'", name));
    if (type != REG_DWORD)
        throw ERegistryException(Format(L"Invalid data type for '%s'", name));
    return static_cast<int>(data);
}

std::optional<DWORD> TRegistry::ReadDword(const std::wstring& name) const {
    DWORD type = REG_NONE, data = 0;
    if (!Query(name, type, data) || type != REG_DWORD)
        return std::nullopt;
    return data;
}

void TRegistry::WriteInteger(const std::wstring& name, int value) const {
    const DWORD data = static_cast<DWORD>(value);
    if (::RegSetValueExW(key_.Get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                         sizeof(data)) != ERROR_SUCCESS)
        throw ERegistryException(Format(L"Failed to set data for '%s'", name));
}
