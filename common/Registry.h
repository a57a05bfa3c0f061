// A small registry accessor: one open key at a time, closed by its destructor.
// Data errors are raised as ERegistryException with the accessor's texts.
#pragma once

#include "common/Exception.h"
#include "common/Handles.h"

#include <string>

class TRegistry {
public:
    // access: the rights for keys opened or created later, plus an optional registry-view flag.
    explicit TRegistry(HKEY root, REGSAM access = KEY_ALL_ACCESS) : root_(root), access_(access) {}

    bool OpenKeyReadOnly(const std::wstring& key);
    // Opens the key, creating it and missing parents when canCreate is set.
    bool OpenKey(const std::wstring& key, bool canCreate);
    void CloseKey() { key_.Reset(); }

    bool ValueExists(const std::wstring& name) const;
    int ReadInteger(const std::wstring& name) const;
    void WriteInteger(const std::wstring& name, int value) const;

private:
    HKEY root_;
    REGSAM access_;
    UniqueKey key_;
};
