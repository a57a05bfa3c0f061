// Writes the events its arguments name, each a kind (information, warning, error) and a text, to the
// Application log, and says which could not be written.
#include "common/EventLog.h"

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    int code = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring kind = argv[i];
        const EventKind k = kind == L"warning" ? EventKind::Warning
                            : kind == L"error" ? EventKind::Error
                                               : EventKind::Information;
        if (!WriteEvent(k, argv[i + 1])) {
            std::wprintf(L"EventWriter: the %ls event was not written\n", kind.c_str());
            code = 1;
        }
    }
    return code;
}
