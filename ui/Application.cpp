/*
 * Keeps the program's forms from creation to teardown and reports errors in message boxes. Create
 * takes ownership of each form, and the first one to get a window becomes the main form that Run
 * shows and pumps messages for. Exceptions caught on the way go through HandleException to
 * ShowException. Run ends in Shutdown, which the destructor calls again; the second call finds the
 * lists empty.
 */
#include "ui/Application.h"

#include "common/Language.h"
#include "common/LateBound.h"
#include "common/MessageLoop.h"
#include "common/Text.h"
#include "resources/Texts.h"
#include "ui/Exception.h"

#include <commctrl.h>

#include <utility>

TApplication Application;

// Ends the text with a point unless its last character sorts at or below one: "Not found" becomes
// "Not found.", while "Done." and "Stop!" stay as they are.
std::wstring ErrorBoxText(std::wstring message) {
    if (!message.empty() && message.back() > L'.')
        message += L'.';
    return message;
}

void ShowUserMessage(const UserMessage& message) {
    if (message.icon == UserMessage::Icon::Error) {
        Application.ShowException(message.text);
        return;
    }
    const UINT icon = message.icon == UserMessage::Icon::Warning ? MB_ICONWARNING : MB_ICONINFORMATION;
    ::MessageBoxW(nullptr, message.text.c_str(), Application.Title.c_str(),
                  MB_OK | MB_TOPMOST | MB_SETFOREGROUND | icon);
    // The box may leave what it covered partly erased (a status line changed while it showed came back
    // with letters missing): the main window is painted again whole.
    if (const TForm* main = Application.MainForm(); main && main->Handle())
        ::RedrawWindow(main->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

TApplication::~TApplication() { Shutdown(); }

void TApplication::Initialize() {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_LINK_CLASS |
                                                        ICC_PROGRESS_CLASS};
    if (late::InitCommonControlsEx)
        late::InitCommonControlsEx(&controls);
    SetMessageHook(HandleDialogKeys);
}

bool TApplication::Create(std::unique_ptr<TForm> form) {
    TForm& f = *form;
    // mainForm_ is still null for the first form, so that one has no owner; later forms are owned
    // by the main window.
    const TFormHost host = {.mainForm = !mainForm_,
                            .owner = mainForm_ ? mainForm_->Handle() : nullptr,
                            .taskbarButton = MainFormOnTaskBar,
                            .handleException = []() noexcept { Application.HandleException(); }};
    try {
        f.CreateHandle(host);
    } catch (...) {
        HandleException();
        // A form whose window exists despite the exception is kept; without a window it is
        // destroyed on return.
        if (!f.Handle())
            return false;
    }
    if (!mainForm_)
        mainForm_ = &f;
    // Stored before FormCreate runs, so a throw there is reported but the form stays. The
    // reference f survives the move, since only the pointer changes hands.
    forms_.push_back(std::move(form));
    try {
        f.FormCreate();
    } catch (...) {
        HandleException();
    }
    return true;
}

void TApplication::Run() {
    if (mainForm_ && mainForm_->Handle()) {
        mainForm_->Show(); // painted on return
        // The list is emptied first, so a callback that adds to afterShow_ cannot disturb this
        // loop.
        for (const auto& create : std::exchange(afterShow_, {}))
            create();
        // The shell's dialogs and ShellExecute use COM; showing the window does not, so it starts after.
        com_ = std::make_unique<ComApartment>(COINIT_APARTMENTTHREADED);
        // Dispatched as every wait of the program does, so that Tab and Enter work the same way.
        while (::ProcessMessages() && mainForm_->Handle())
            ::WaitMessage();
    }
    Shutdown();
}

void TApplication::ProcessMessages() { ::ProcessMessages(); }

void TApplication::Shutdown() {
    // Windows go while all form objects still exist; COM is released last.
    for (auto& form : forms_)
        if (form->Handle())
            ::DestroyWindow(form->Handle());
    forms_.clear();
    afterShow_.clear();
    mainForm_ = nullptr;
    com_.reset();
}

// Call only from inside a catch block: the bare throw needs a current exception, or the program
// terminates.
void TApplication::HandleException() noexcept {
    std::wstring message;
    try {
        throw;
    } catch (const Exception& e) {
        message = e.Message();
    } catch (const std::exception& e) {
        message = AnsiToWide(e.what());
    } catch (...) {
        message = Text(IDS_UI_UNKNOWN_ERROR);
    }
    ShowException(message);
}

void TApplication::ShowException(const std::wstring& message) {
    ::MessageBoxW(::GetActiveWindow(), ErrorBoxText(message).c_str(), Title.c_str(), MB_OK | MB_ICONSTOP);
}
