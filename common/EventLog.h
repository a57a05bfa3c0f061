// Lines in the Windows Application event log, from the source "Brisvane", whose texts the program's own
// message table (resources/Messages.mc) shows: one message per kind of event, that is just its text.
#pragma once

#include <windows.h>

#include <string>

inline constexpr wchar_t EventSourceName[] = L"Brisvane";
// Where the system finds the source: EventMessageFile, TypesSupported.
inline constexpr wchar_t EventSourceKey[] = L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Brisvane";

enum class EventKind { Information, Warning, Error };
// The event IDs of the message table, one per kind.
inline constexpr DWORD InformationEventId = 1000;
inline constexpr DWORD WarningEventId = 1001;
inline constexpr DWORD ErrorEventId = 1002;

// Writes one event with the text to the Application log; false when it could not.
bool WriteEvent(EventKind kind, const std::wstring& text);
// Registers the source, its messages being in `program`; true when done or already so.
bool RegisterEventLogSource(const std::wstring& program);
