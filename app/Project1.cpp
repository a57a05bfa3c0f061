// Program start-up.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    ::MessageBoxW(nullptr, L"Brisvane", L"Brisvane", MB_OK);
    return 0;
}
