// A small registry accessor: one open key at a time, closed by its destructor.
// Data errors are raised as ERegistryException with the accessor's texts.
#pragma once

#include "common/Exception.h"
#include "common/Handles.h"

#include <optional>
#include <string>

class TRegistry {
public:
    // access: the rights for keys opened or created later, plus an optional registry-view flag.
    explicit TRegistry(HKEY root, REGSAM access = KEY_ALL_ACCESS) : root_(root), access_(access) {}

    bool OpenKeyReadOnly(const std::wstring& key);
    // Opens the key, creating it and missing parents when canCreate is set.
    bool OpenKey(const std::wstring& key, bool canCreate);

    bool ValueExists(const std::wstring& name) const;
    int ReadInteger(const std::wstring& name) const;
    // The value when it is a REG_DWORD; nothing for any other type or none. Never raises.
    std::optional<DWORD> ReadDword(const std::wstring& name) const;
    void WriteInteger(const std::wstring& name, int value) const;

private:
    bool Query(const std::wstring& name, DWORD& type, DWORD& data) const;

    HKEY root_;
    REGSAM access_;
    UniqueKey key_;
};
