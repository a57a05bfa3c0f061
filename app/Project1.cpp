// Program start-up: the application object, its title and its windows, then the message loop.
#include "app/Unit1.h"
#include "ui/Application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    Application.Initialize();
    Application.MainFormOnTaskBar = true;
    Application.Title = L"Brisvane";
    Application.CreateForm(Form1);
    // The settings dialog (FrmSettings) is created here, then the update notice (FrmUpdate).
    Application.Run();
    return 0;
}
