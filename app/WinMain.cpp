// Program start-up: the application object, its title and its windows, then the message loop; or,
// given switches, the command line without a window.
#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "common/LateBound.h"
#include "settings/Preferences.h"
#include "settings/SettingsWindow.h"
#include "ui/Application.h"
#include "ui/PreviewDecoder.h"
#include "update/UpdateNotice.h"

#include <cstdlib>
#include <vector>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Elevated, a DLL dropped beside the program or in the current folder must never be loaded.
    LoadDllsFromTheSystemFolderOnly();
    // The preview's decoder, which the window starts as nobody.
    if (__argc > 1 && std::wstring(__wargv[1]) == DecodePreviewSwitch)
        return DecodePreviewChild(std::vector<std::wstring>(__wargv + 2, __wargv + __argc));
    // The language chosen in Settings, else Windows' own.
    UseLanguage(ChosenLanguage());
    // With switches, the command line's work, and no window; "/lang <tag>" alone opens the window in that
    // language.
    std::vector<std::wstring> arguments(__wargv + 1, __wargv + __argc);
    const LanguageSwitch asked = TakeLanguageSwitch(arguments);
    if (!arguments.empty() || (asked.given && !asked.language))
        return RunCommandLine(std::vector<std::wstring>(__wargv + 1, __wargv + __argc));
    if (asked.language)
        UseLanguage(*asked.language);
    Application.Initialize();
    Application.MainFormOnTaskBar = true;
    Application.Title = L"Brisvane";
    MainWindow* mainWindow = nullptr;
    Application.CreateForm(mainWindow);
    // Neither is shown at start-up: the main window paints first.
    Application.CreateFormAfterShow(SettingsDialog);
    Application.CreateFormAfterShow(updateNotice);
    AutomaticCheckAllowed = [] { return Preferences.NotifyOnNewVersion(); };
    Application.Run();
    return 0;
}
