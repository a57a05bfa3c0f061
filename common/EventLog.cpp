/*
 * Writes events to the Application log through a source handle opened for each call, and sets up
 * the registry key that ties the source to its message texts.
 */
#include "common/EventLog.h"

#include "common/Handles.h"
#include "common/Registry.h"

bool WriteEvent(EventKind kind, const std::wstring& text) {
    struct Kind {
        WORD type;
        DWORD id;
    };
    // Indexed by EventKind, so the rows must keep the order of the enum: Warning is 1 and picks
    // WarningEventId.
    static constexpr Kind kinds[] = {{EVENTLOG_INFORMATION_TYPE, InformationEventId},
                                     {EVENTLOG_WARNING_TYPE, WarningEventId},
                                     {EVENTLOG_ERROR_TYPE, ErrorEventId}};
    const Kind& k = kinds[static_cast<int>(kind)];
    const UniqueEventSource source(::RegisterEventSourceW(nullptr, EventSourceName));
    if (!source)
        return false;
    const wchar_t* strings[] = {text.c_str()};
    return ::ReportEventW(source.Get(), k.type, 0, k.id, nullptr, 1, 0, strings, nullptr) != FALSE;
}

// Writing under HKEY_LOCAL_MACHINE normally takes administrator rights; without them Create fails
// and the result is false.
bool RegisterEventLogSource(const std::wstring& program) {
    RegistryKey key;
    if (key.Create(HKEY_LOCAL_MACHINE, EventSourceKey, KEY_SET_VALUE) != ERROR_SUCCESS)
        return false;
    // The same three types that WriteEvent reports, combined as 1 | 2 | 4 = 7.
    const DWORD types = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
    return key.SetString(L"EventMessageFile", program, REG_EXPAND_SZ) == ERROR_SUCCESS &&
           key.SetDword(L"TypesSupported", types) == ERROR_SUCCESS;
}
