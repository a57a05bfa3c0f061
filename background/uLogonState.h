// What the logon screen will find: the switch, the installed picture, and what may make it show
// something else. Reading it writes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct LogonBackgroundState {
    bool switchOn = false; // OEMBackground, in the registry view the logon screen reads
    bool installed = false; // backgroundDefault.jpg is there
    int64_t bytes = -1; // its size
    int width = 0, height = 0; // its size in pixels; 0 when its header tells none
    std::optional<bool> policy; // UseOEMBackground, when a group policy sets it
    std::vector<std::wstring> resolutionPictures; // background<W>x<H>.jpg beside it, which Windows prefers
    bool windows8OrLater = false; // where this logon background is not used at all
};

LogonBackgroundState ReadLogonBackgroundState();

// Width and height from a JPEG's frame header; {0, 0} when the file is no JPEG.
std::pair<int, int> JpegSize(const std::wstring& path);

// Why the logon screen may not show the installed picture: one plain sentence each, with what to do.
std::vector<std::wstring> ReasonsItMayBeIgnored(const LogonBackgroundState& state);

// The state in a few lines: the switch, the picture and the reasons, each line ended by "\n".
std::wstring DescribeLogonBackgroundState(const LogonBackgroundState& state);
