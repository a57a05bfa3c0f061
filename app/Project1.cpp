// Program start-up: the application object, its title and its windows, then the message loop.
#include "app/Unit1.h"
#include "settings/uFrmSettings.h"
#include "ui/Application.h"
#include "update/uFrmUpdate.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    Application.Initialize();
    Application.MainFormOnTaskBar = true;
    Application.Title = L"Brisvane";
    Application.CreateForm(Form1);
    // Neither is shown at start-up: the main window paints first.
    Application.CreateFormAfterShow(FrmSettings);
    Application.CreateFormAfterShow(FrmUpdate);
    Application.Run();
    return 0;
}
