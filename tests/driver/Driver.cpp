/*
 * Drives a program from outside, through its windows: it starts the process, finds windows by
 * class, caption and process id, reads and sets texts with messages, sends keys and reads message
 * boxes back, telling the icon by comparing screen pixels. A RunningProgram holds the process and
 * finds its windows; the free functions work on the handles it returns. Waiting for windows is
 * polling with WaitUntil, so those limits stretch on slow machines. Keys go to whatever window is
 * in front, so the target is brought there first, while clicks and menu commands are posted and
 * return before the program has handled them.
 */
#include "tests/driver/Driver.h"

#include "common/Files.h"
#include "tests/TestSupport.h"

#include <cstdio>
#include <cstdlib>

namespace {

DWORD ProcessOf(HWND window) {
    DWORD id = 0;
    ::GetWindowThreadProcessId(window, &id);
    return id;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    ::GetClassNameW(window, name, 256);
    return name;
}

// Carries FindControl's question to Match through the LPARAM, and the answer back in found, which
// stays null when nothing fits. The pointers are borrowed from the caller, whose arguments outlive
// the enumeration.
struct Search {
    const wchar_t* className;
    const std::wstring* text;
    bool prefix;
    HWND found;
};

BOOL CALLBACK Match(HWND window, LPARAM lParam) {
    auto& s = *reinterpret_cast<Search*>(lParam);
    // The class is checked first because Text asks another process and may wait for its answer.
    if (::lstrcmpiW(ClassOf(window).c_str(), s.className) != 0)
        return TRUE;
    const std::wstring text = Text(window);
    // rfind from position 0 matches only at the start: the prefix "Sav" fits "Save as" but not
    // "Don't Save". An empty prefix fits any text.
    if (s.prefix ? text.rfind(*s.text, 0) == 0 : text == *s.text) {
        s.found = window;
        // FALSE ends the enumeration, so the first match wins.
        return FALSE;
    }
    return TRUE;
}

// The pixels of a screen area.
std::vector<COLORREF> Capture(const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    WindowDc screen(nullptr);
    UniqueDc dc(::CreateCompatibleDC(screen.Get()));
    UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.Get(), w, h));
    // Declared after the bitmap and the DC, so it is destroyed before them: GDI does not delete a
    // bitmap still selected into a DC.
    const SelectedObject selected(dc.Get(), bitmap.Get());
    ::BitBlt(dc.Get(), 0, 0, w, h, screen.Get(), r.left, r.top, SRCCOPY);
    std::vector<COLORREF> pixels;
    // Row by row, as in Render, so that one index means the same pixel in both: in an area 32
    // wide, (3, 2) is at 2 * 32 + 3 = 67.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(::GetPixel(dc.Get(), x, y));
    return pixels;
}

// The system icon drawn as a message box draws it, over the given background.
std::vector<COLORREF> Render(LPCWSTR icon, int w, int h, COLORREF background) {
    WindowDc screen(nullptr);
    UniqueDc dc(::CreateCompatibleDC(screen.Get()));
    UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.Get(), w, h));
    const SelectedObject selected(dc.Get(), bitmap.Get());
    // The background is painted first because the icon's transparent parts let it through, and
    // those pixels are compared too.
    const UniqueBrush brush(::CreateSolidBrush(background));
    const RECT all = {0, 0, w, h};
    ::FillRect(dc.Get(), &all, brush.Get());
    // At the size asked for: the program may draw it at another dpi than this driver's.
    const HICON drawn = static_cast<HICON>(::LoadImageW(nullptr, icon, IMAGE_ICON, w, h, LR_SHARED));
    ::DrawIconEx(dc.Get(), 0, 0, drawn, w, h, 0, nullptr, DI_NORMAL);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(::GetPixel(dc.Get(), x, y));
    return pixels;
}

// Which of the three message box icons the box shows: the one whose drawing matches best.
LPCWSTR IdentifyIcon(HWND box) {
    HWND iconControl = nullptr;
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::lstrcmpiW(ClassOf(child).c_str(), L"Static") == 0 && (::GetWindowLongW(child, GWL_STYLE) & SS_ICON))
            iconControl = child;
    if (!iconControl || !::IsWindowVisible(iconControl))
        return nullptr;
    // The control is as large as the icon at the program's dpi, which need not be this driver's.
    RECT r;
    ::GetWindowRect(iconControl, &r);
    // Read from the screen, not from the control, so a window lying over the box would be captured
    // instead.
    const std::vector<COLORREF> seen = Capture(r);
    LPCWSTR best = nullptr;
    // At the end this must reach nine tenths of the pixels: of the 1024 in a 32 by 32 icon, 922
    // are enough (9220 against 9216), 921 are not (9210).
    size_t bestMatches = 0;
    for (LPCWSTR icon : {IDI_ERROR, IDI_WARNING, IDI_INFORMATION}) {
        // The top left pixel stands for the box's background, which takes the icon to leave that
        // corner free.
        const std::vector<COLORREF> expected = Render(icon, r.right - r.left, r.bottom - r.top, seen[0]);
        size_t matches = 0;
        for (size_t i = 0; i < seen.size(); ++i)
            matches += seen[i] == expected[i];
        if (matches > bestMatches) {
            bestMatches = matches;
            best = icon;
        }
    }
    // A real match covers nearly every pixel; a wrong icon differs in most of its shape.
    return bestMatches * 10 >= seen.size() * 9 ? best : nullptr;
}

} // namespace

std::vector<COLORREF> CaptureScreen(const RECT& area) { return Capture(area); }

std::wstring BuildFolder() { return GetProgramFolder(); }

std::wstring ProgramUnderTest() {
    const wchar_t* program = ::_wgetenv(L"BRISVANE_PROGRAM");
    // A variable that is set but empty counts as not set.
    return program && *program ? program : BuildFolder() + L"Brisvane.exe";
}

// A failed start leaves process_ empty. Ended then says true, so a later WaitForWindow gives up
// after one look instead of using its whole time.
RunningProgram::RunningProgram(const std::wstring& exe) : exe_(exe) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    // Quoted, so that a path with spaces stays one argument.
    const std::wstring commandLine = L"\"" + exe + L"\"";
    const std::wstring folder = exe.substr(0, exe.find_last_of(L'\\') + 1);
    if (!StartProcess(exe.c_str(), commandLine, FALSE, 0, folder.c_str(), startup, info))
        return;
    ::CloseHandle(info.hThread);
    // The open handle also keeps Windows from giving the process id to another program, so
    // comparing with id_ stays reliable after the program has ended.
    process_.Reset(info.hProcess);
    id_ = info.dwProcessId;
}

RunningProgram::~RunningProgram() {
    // A wait of no time only asks whether it still runs. Termination is asynchronous, hence the
    // second wait after it.
    if (process_ && ::WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(process_.Get(), 1);
        ::WaitForSingleObject(process_.Get(), 5000);
    }
}

// One look without polling. Hidden windows count here, unlike in WaitForWindow; passing the last
// window found makes the search go on after it.
bool RunningProgram::HasWindowNow(const wchar_t* className, const wchar_t* caption) const {
    for (HWND w = ::FindWindowExW(nullptr, nullptr, className, caption); w;
         w = ::FindWindowExW(nullptr, w, className, caption))
        if (ProcessOf(w) == id_)
            return true;
    return false;
}

HWND RunningProgram::WaitForWindow(const wchar_t* className, const wchar_t* caption, DWORD milliseconds) const {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND w = ::FindWindowExW(nullptr, nullptr, className, caption); w;
                 w = ::FindWindowExW(nullptr, w, className, caption))
                if (ProcessOf(w) == id_ && ::IsWindowVisible(w)) {
                    found = w;
                    return true;
                }
            // An ended program will show no window, so the wait stops early. WaitUntil is then
            // true without a window, which is why the result is taken from found.
            return Ended();
        },
        milliseconds);
    DWORD code = 0;
    // Explains a missing window when the program has exited; a plain timeout prints nothing.
    if (!found && process_ && ::GetExitCodeProcess(process_.Get(), &code) && code != STILL_ACTIVE)
        std::fprintf(stderr, "%s ended with exit code 0x%08lX\n", Narrow(exe_).c_str(), code);
    return found;
}

bool RunningProgram::Ended() const { return !process_ || ::WaitForSingleObject(process_.Get(), 0) == WAIT_OBJECT_0; }

HWND RunningProgram::MainWindow() const { return WaitForWindow(L"TForm1", L"Brisvane v1.0"); }

// The limit is used as given, not stretched. False also for a program that was not started, and
// exitCode is written only on true.
bool RunningProgram::WaitForExit(DWORD milliseconds, DWORD* exitCode) const {
    if (!process_ || ::WaitForSingleObject(process_.Get(), milliseconds) != WAIT_OBJECT_0)
        return false;
    DWORD code = 0;
    ::GetExitCodeProcess(process_.Get(), &code);
    if (exitCode)
        *exitCode = code;
    return true;
}

// Looks through descendants at every depth, not just direct children.
HWND FindControl(HWND parent, const wchar_t* className, const std::wstring& text, bool prefix) {
    Search s = {className, &text, prefix, nullptr};
    ::EnumChildWindows(parent, Match, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

std::wstring Text(HWND window) {
    // WM_GETTEXT crosses process boundaries; GetWindowText would not ask the control.
    wchar_t buffer[4096] = {};
    // When the window does not answer in time the buffer keeps its zeros, so an empty result can
    // mean no text or no answer. Longer texts are cut to 4095 characters.
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000, &copied);
    return buffer;
}

void SetText(HWND window, const std::wstring& text) {
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 5000,
                          &ignored);
}

// Posted, not sent: a click that opens a modal box would otherwise hold the test until that box
// closed.
void Click(HWND button) { ::PostMessageW(button, BM_CLICK, 0, 0); }

bool ChooseMenuItem(HWND window, UINT command) {
    // A high word of 0 marks the command as a menu's. True means only that the message was queued.
    return ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

namespace {

// One call for the whole sequence, so that no other input gets in between its keys.
void SendKeys(std::vector<INPUT> keys) {
    ::SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
}

// For KEYEVENTF_UNICODE the key must be 0 and the character travels in the scan code field.
INPUT Key(WORD key, bool up, DWORD flags = 0, WORD character = 0) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = character;
    input.ki.dwFlags = flags | (up ? KEYEVENTF_KEYUP : 0);
    return input;
}

void BringToFront(HWND window) {
    // Only a top-level window can be in the foreground, so a control's root is taken.
    const HWND root = ::GetAncestor(window, GA_ROOT);
    if (::GetForegroundWindow() != root)
        ::SetForegroundWindow(root);
    WaitUntil([&] { return ::GetForegroundWindow() == root; }, 5000);
}

} // namespace

void PressKey(HWND window, WORD key, std::initializer_list<WORD> modifiers) {
    BringToFront(window);
    std::vector<INPUT> keys;
    for (WORD modifier : modifiers)
        keys.push_back(Key(modifier, false));
    keys.push_back(Key(key, false));
    keys.push_back(Key(key, true));
    // Modifiers are released in reverse: Ctrl, Shift and S give Ctrl down, Shift down, S down, S
    // up, Shift up, Ctrl up.
    for (auto m = std::rbegin(modifiers); m != std::rend(modifiers); ++m)
        keys.push_back(Key(*m, true));
    SendKeys(keys);
}

void TypeText(HWND window, const std::wstring& text) {
    BringToFront(window);
    std::vector<INPUT> keys;
    // Characters are sent as such, whatever the keyboard layout. One outside the basic plane is
    // two wchar_t and so two pairs.
    for (wchar_t c : text) {
        keys.push_back(Key(0, false, KEYEVENTF_UNICODE, c));
        keys.push_back(Key(0, true, KEYEVENTF_UNICODE, c));
    }
    SendKeys(keys);
}

namespace {

// GetFocus and GetActiveWindow see only the calling thread's own windows, so the thread that made
// the window is asked about. The call fails unless cbSize is set first.
bool ThreadInfo(HWND window, GUITHREADINFO& info) {
    info = {};
    info.cbSize = sizeof(info);
    return ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info);
}

} // namespace

HWND FocusOf(HWND window) {
    GUITHREADINFO info;
    return ThreadInfo(window, info) ? info.hwndFocus : nullptr;
}

// Active within its own thread, which can hold while another program is in the foreground.
bool IsActiveInItsThread(HWND window) {
    GUITHREADINFO info;
    return ThreadInfo(window, info) && info.hwndActive == window;
}

bool InMenuMode(HWND window) {
    GUITHREADINFO info;
    return ThreadInfo(window, info) && (info.flags & GUI_INMENUMODE);
}

// The whole window, borders included, relative to topLevel's client area: a left edge at 150 on
// the screen becomes 50 when that area starts at 100. The two corners are mapped as two points.
RECT ClientRectIn(HWND window, HWND topLevel) {
    RECT r;
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, topLevel, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

MessageBoxSeen WaitForMessageBox(const RunningProgram& program, const wchar_t* caption, DWORD milliseconds) {
    MessageBoxSeen box;
    box.window = program.WaitForWindow(L"#32770", caption, milliseconds);
    if (!box.window)
        return box;
    // The box is up once its text is.
    WaitUntil([&] { return !Text(::GetDlgItem(box.window, 0xFFFF)).empty(); }, 5000);
    box.text = Text(::GetDlgItem(box.window, 0xFFFF));
    box.owner = ::GetWindow(box.window, GW_OWNER);
    for (HWND child = ::GetWindow(box.window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::lstrcmpiW(ClassOf(child).c_str(), L"Button") == 0 && ::IsWindowVisible(child))
            box.buttons.push_back(::GetDlgCtrlID(child));
    ::RedrawWindow(box.window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The drawing may reach the screen late, so it is compared again until an icon is recognised.
    // A box without one takes the full wait and leaves icon null.
    WaitUntil([&] { return (box.icon = IdentifyIcon(box.window)) != nullptr; });
    return box;
}

void Dismiss(const MessageBoxSeen& box) {
    ::PostMessageW(box.window, WM_COMMAND, IDOK, 0);
    // Waits for the box to go, so that the next search does not find it again.
    WaitUntil([&] { return !::IsWindow(box.window); }, 10000);
}

ScreenSize::ScreenSize(int width, int height) {
    DEVMODEW mode = {};
    mode.dmSize = sizeof(mode);
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    // Only the fields named here change; colour depth and refresh rate stay.
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    // Success alone is not enough: the size is read back before the change counts.
    changed_ = ::ChangeDisplaySettingsExW(nullptr, &mode, nullptr, 0, nullptr) == DISP_CHANGE_SUCCESSFUL &&
               ::GetSystemMetrics(SM_CXSCREEN) == width && ::GetSystemMetrics(SM_CYSCREEN) == height;
}

// No mode means the one stored in the registry, which the constructor's change, made with no
// flags, did not touch.
ScreenSize::~ScreenSize() { ::ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr); }

void Screenshot(const std::wstring& name) {
    // Wine starts Linux programs too; ImageMagick's import reads the X display the desktop is on.
    const wchar_t* folder = ::_wgetenv(L"BRISVANE_ARTIFACTS");
    if (!folder || !*folder)
        return;
    const std::wstring target = std::wstring(folder) + L"/" + name + L".png";
    const std::wstring crop = std::to_wstring(::GetSystemMetrics(SM_CXSCREEN)) + L"x" +
                              std::to_wstring(::GetSystemMetrics(SM_CYSCREEN)) + L"+0+0";
    // Written under another name and then renamed, so the final name appears only with a complete
    // picture. "png:" gives the format, which ".part" would not.
    std::wstring command = L"Z:\\bin\\sh -c \"import -window root -crop " + crop + L" png:'" + target + L".part' && mv '" +
                           target + L".part' '" + target + L"'\"";
    // The same file as Wine names it: "/tmp/out/main.png" becomes "Z:\tmp\out\main.png". An
    // earlier one is deleted before the start, or the wait below would end at once.
    std::wstring windowsTarget = L"Z:" + target;
    for (wchar_t& c : windowsTarget)
        if (c == L'/')
            c = L'\\';
    ::DeleteFileW(windowsTarget.c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return;
    // A Linux process has no handle to wait on: the finished file is the sign.
    if (info.hProcess)
        ::CloseHandle(info.hProcess);
    if (info.hThread)
        ::CloseHandle(info.hThread);
    WaitUntil([&] { return FileExists(windowsTarget); }, 10000);
}
