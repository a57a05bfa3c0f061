// What the program tells the user at the end of a command: one message, to warn or to inform, and which
// outcome it reports (the command line's exit code).
#pragma once

#include <string>

// Success, and one number for each kind of failure the program reports.
enum class Outcome : int {
    Done = 0,
    BadArguments = 1,
    NoSuchFile = 2,
    FolderNotMade = 3,
    NotConverted = 4,
    TooBig = 5,
    NotSaved = 6,
    RegistryError = 7,
    Failed = 8, // any other failure
    TooLarge = 9, // a picture too large to convert
    Cancelled = 10,
    NotServed = 11, // a Windows whose logon screen the program does not serve
    NoPictureToShow = 12, // the rotation's folder is not set, empty or cannot be reached
    SetByPolicy = 13, // a Group Policy decides it, not this command
};

struct UserMessage {
    // Error: as the application's default error handler shows a failure of the system's layers.
    enum class Icon { Warning, Information, Error };
    Icon icon = Icon::Information; // set, also in a result a job makes for want of memory
    std::wstring text;
    Outcome outcome = Outcome::Done;
};

inline UserMessage Warn(std::wstring text, Outcome outcome = Outcome::Failed) {
    return {UserMessage::Icon::Warning, std::move(text), outcome};
}
inline UserMessage Fail(std::wstring text, Outcome outcome) {
    return {UserMessage::Icon::Error, std::move(text), outcome};
}
inline UserMessage Inform(std::wstring text) { return {UserMessage::Icon::Information, std::move(text)}; }

// What a step that went well says: nothing, and the next step goes on.
inline UserMessage GoOn() { return Inform(L""); }
// Whether a step's message ends the command: it failed.
inline bool Stops(const UserMessage& message) { return message.outcome != Outcome::Done; }
