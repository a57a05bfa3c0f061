#include "ui/Application.h"

#include "common/Exception.h"
#include "common/LateBound.h"
#include "common/uMessages.h"

#include <commctrl.h>

#include <utility>

TApplication Application;

std::wstring ErrorBoxText(std::wstring message) {
    if (!message.empty() && message.back() > L'.')
        message += L'.';
    return message;
}

void ShowUserMessage(const UserMessage& message) {
    const UINT icon = message.icon == UserMessage::Icon::Warning ? MB_ICONWARNING : MB_ICONINFORMATION;
    ::MessageBoxW(nullptr, message.text.c_str(), Application.Title.c_str(),
                  MB_OK | MB_TOPMOST | MB_SETFOREGROUND | icon);
}

namespace {

// The first icon group's name: a number, or a text copied while it is valid.
struct IconGroup {
    LPCWSTR id = nullptr;
    std::wstring name;
};

BOOL CALLBACK TakeFirst(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
    auto& group = *reinterpret_cast<IconGroup*>(found);
    if (IS_INTRESOURCE(name))
        group.id = name;
    else
        group.name = name;
    return FALSE;
}

std::wstring Widen(const char* text) {
    const int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1)
        ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
    return wide;
}

} // namespace

HICON ApplicationIcon(int size) {
    IconGroup group;
    ::EnumResourceNamesW(nullptr, RT_GROUP_ICON, TakeFirst, reinterpret_cast<LONG_PTR>(&group));
    const LPCWSTR name = group.id ? group.id : group.name.empty() ? nullptr : group.name.c_str();
    if (!name)
        return nullptr;
    // Shared: the system keeps it for the life of the process.
    return static_cast<HICON>(
        ::LoadImageW(::GetModuleHandleW(nullptr), name, IMAGE_ICON, size, size, LR_DEFAULTCOLOR | LR_SHARED));
}

TApplication::~TApplication() { Shutdown(); }

void TApplication::Initialize() {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_LINK_CLASS};
    ::InitCommonControlsEx(&controls);
}

bool TApplication::Create(std::unique_ptr<TForm> form) {
    TForm& f = *form;
    try {
        f.CreateHandle();
    } catch (...) {
        HandleException();
        if (!f.Handle())
            return false;
    }
    if (!mainForm_)
        mainForm_ = &f;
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
        for (const auto& create : std::exchange(afterShow_, {}))
            create();
        // The shell's dialogs and ShellExecute use COM; showing the window does not, so it starts after.
        comInitialized_ = late::CoInitializeEx && late::CoUninitialize &&
                          SUCCEEDED(late::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        // Dispatched as every wait of the program does, so that Tab and Enter work the same way.
        while (::ProcessMessages() && mainForm_->Handle())
            ::WaitMessage();
    }
    Shutdown();
}

void TApplication::ProcessMessages() { ::ProcessMessages(); }

void TApplication::Shutdown() {
    for (auto& form : forms_)
        if (form->Handle())
            ::DestroyWindow(form->Handle());
    forms_.clear();
    afterShow_.clear();
    mainForm_ = nullptr;
    if (comInitialized_) {
        late::CoUninitialize();
        comInitialized_ = false;
    }
}

void TApplication::HandleException() noexcept {
    std::wstring message;
    try {
        throw;
    } catch (const Exception& e) {
        message = e.Message();
    } catch (const std::exception& e) {
        message = Widen(e.what());
    } catch (...) {
        message = L"Unknown error";
    }
    ShowException(message);
}

void TApplication::ShowException(const std::wstring& message) {
    ::MessageBoxW(::GetActiveWindow(), ErrorBoxText(message).c_str(), Title.c_str(), MB_OK | MB_ICONSTOP);
}
