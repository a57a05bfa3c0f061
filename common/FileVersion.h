// A file's version, from its version resource.
#pragma once

#include <windows.h>

#include <array>
#include <compare>
#include <optional>
#include <string>

// The file version's four numbers (major, minor, release, build), compared in that order.
struct FileVersion {
    std::array<WORD, 4> parts{};
    auto operator<=>(const FileVersion&) const = default;
    // "major.minor.release.build".
    std::wstring Text() const;
};

// Nothing when the file has no version resource or it cannot be read.
std::optional<FileVersion> ReadFileVersion(const std::wstring& path);
// As the version is shown and sent: its text, or " " when there is none.
std::wstring GetFileVersionStr(const std::wstring& path);
