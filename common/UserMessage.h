// What the program tells the user at the end of a command: one message box, to warn or to inform.
#pragma once

#include <string>

struct UserMessage {
    enum class Icon { Warning, Information };
    Icon icon;
    std::wstring text;
};

inline UserMessage Warn(std::wstring text) { return {UserMessage::Icon::Warning, std::move(text)}; }
inline UserMessage Inform(std::wstring text) { return {UserMessage::Icon::Information, std::move(text)}; }
