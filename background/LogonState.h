// What the logon screen will find: the switch, the installed picture, and what may make it show
// something else. Reading it writes nothing.
#pragma once

#include "background/LogonLocations.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct LogonBackgroundState {
    bool switchOn = false; // OEMBackground, in the registry view the logon screen reads
    bool switchUnreadable = false; // OEMBackground could not be read (switchOn then says off)
    bool installed = false; // backgroundDefault.jpg is there
    int64_t bytes = -1; // its size
    uint64_t written = 0; // when it was last written, as a FILETIME
    int width = 0, height = 0; // its size in pixels; 0 when its header tells none
    std::optional<bool> policy; // UseOEMBackground, when a group policy sets it
    std::vector<std::wstring> resolutionPictures; // background<W>x<H>.jpg beside it, not written by this program,
                                                  // which Windows prefers
    bool windows8OrLater = false; // where this logon background is not used at all
};

LogonBackgroundState ReadLogonBackgroundState();

enum class ReasonKind { Windows8OrLater, Policy, SwitchedOff, ResolutionPictures, TooBig, NotAPicture };

// A reason the logon screen may not show the installed picture, in one plain sentence with what to do.
struct IgnoredReason {
    ReasonKind kind;
    std::wstring text;
};
std::vector<IgnoredReason> ReasonsItMayBeIgnored(const LogonBackgroundState& state);

// The switch and the installed picture in one line.
std::wstring LogonStatusLine(const LogonBackgroundState& state);

// The state in a few lines: the switch, the picture and the reasons, each line ended by "\n".
std::wstring DescribeLogonBackgroundState(const LogonBackgroundState& state);
