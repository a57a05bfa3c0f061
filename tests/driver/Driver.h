// What the GUI tests do to Brisvane.exe from the outside: start it, find its windows, press, type
// and read through window messages, as a user (or a screen reader) would reach them.
#pragma once

#include "common/Handles.h"
#include "tests/TestSupport.h"

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// The build folder: Brisvane.exe, library\, fixtures\.
std::wstring BuildFolder();
// The Brisvane.exe under test: the one unpacked from the download zip when the test script named it
// (BRISVANE_PROGRAM), else the one of the build.
std::wstring ProgramUnderTest();

// Brisvane.exe (or a copy) running in this desktop; ended if still running when the object goes.
class RunningProgram {
public:
    explicit RunningProgram(const std::wstring& exe = ProgramUnderTest());
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    DWORD Id() const { return id_; }
    HANDLE Handle() const { return process_.Get(); }
    // The main window, once it is there (nullptr if it never comes).
    HWND MainWindow() const;
    // A top-level window of this program with that class and caption, once it is there. nullptr at
    // once when the program has ended, which is then reported with its exit code.
    HWND WaitForWindow(const wchar_t* className, const wchar_t* caption, DWORD milliseconds = 20000) const;
    // Whether a window of this program with that class and caption exists now, shown or not yet: for
    // checking that something did not happen, once an event of the program says it is over.
    bool HasWindowNow(const wchar_t* className, const wchar_t* caption) const;
    // Whether the program ended within the time, and with which exit code.
    bool WaitForExit(DWORD milliseconds, DWORD* exitCode = nullptr) const;

private:
    bool Ended() const;

    std::wstring exe_;
    UniqueKernelHandle process_;
    DWORD id_ = 0;
};

// A descendant window by class and text (exact, or a prefix when prefix is set).
HWND FindControl(HWND parent, const wchar_t* className, const std::wstring& text, bool prefix = false);
std::wstring Text(HWND window);
void SetText(HWND window, const std::wstring& text);
// Presses a button as a click would; returns at once.
void Click(HWND button);
// Chooses a menu item, as a click on it would, by its command id (resources/resource.h). Wine does
// not let another process read a menu, so the driver cannot look items up by caption.
bool ChooseMenuItem(HWND window, UINT command);
// The keyboard, as the user's: keystrokes go to the foreground window, which is made `window` first.
// Modifiers (VK_SHIFT, VK_MENU) are held while the key is pressed.
void PressKey(HWND window, WORD key, std::initializer_list<WORD> modifiers = {});
void TypeText(HWND window, const std::wstring& text);
// The control with the keyboard focus in the thread of `window`, as the system tells it.
HWND FocusOf(HWND window);
// Whether the window is the active one of its thread: its program has taken an activation in.
bool IsActiveInItsThread(HWND window);
// Whether that thread is in a menu (the menu bar reached with Alt or F10, or a menu open).
bool InMenuMode(HWND window);

// The pixels of an area of the screen, row by row.
std::vector<COLORREF> CaptureScreen(const RECT& area);

// Rectangle of a window in its top-level window's client coordinates.
RECT ClientRectIn(HWND window, HWND topLevel);

// A message box of the program, captioned "Brisvane" unless said otherwise.
struct MessageBoxSeen {
    HWND window = nullptr;
    std::wstring text;
    HWND owner = nullptr;
    LPCWSTR icon = nullptr; // IDI_ERROR, IDI_WARNING, IDI_INFORMATION, or nullptr
    std::vector<int> buttons; // control ids of its buttons
};
MessageBoxSeen WaitForMessageBox(const RunningProgram& program, const wchar_t* caption = L"Brisvane",
                                 DWORD milliseconds = 20000);
// Presses OK and waits for the box to go.
void Dismiss(const MessageBoxSeen& box);

// Changes the virtual desktop's resolution for as long as the object lives.
class ScreenSize {
public:
    ScreenSize(int width, int height);
    ~ScreenSize();
    ScreenSize(const ScreenSize&) = delete;
    ScreenSize& operator=(const ScreenSize&) = delete;
    bool Changed() const { return changed_; }

private:
    bool changed_ = false;
};

// Saves a screenshot of the desktop as artifacts/<name>.png on the Linux side (under Wine only).
void Screenshot(const std::wstring& name);
