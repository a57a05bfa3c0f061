// Brisvane.com: the command line's console twin of Brisvane.exe, so that cmd waits for it, shows what
// it prints and sets ERRORLEVEL. cmd and PowerShell prefer it to the .exe when the user types "Brisvane".
#include "app/CommandLine.h"
#include "common/LateBound.h"
#include "common/UserMessage.h"
#include "settings/Preferences.h"

#include <vector>

int wmain(int argc, wchar_t** argv) {
    // Elevated, or SYSTEM in the task, a DLL dropped beside the program or in the current folder must
    // never be loaded.
    LoadDllsFromTheSystemFolderOnly();
    // The language chosen in Settings, else Windows' own; /lang may choose another for this command.
    UseLanguage(ChosenLanguage());
    if (argc < 2) {
        PrintLine(true, UsageText());
        return static_cast<int>(Outcome::BadArguments);
    }
    return RunCommandLine(std::vector<std::wstring>(argv + 1, argv + argc));
}
