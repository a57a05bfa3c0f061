// The application object: owns the forms, runs the message loop, shows errors nobody caught.
#pragma once

#include "common/UserMessage.h"
#include "ui/Forms.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ComApartment;

class TApplication {
public:
    // The main form gets the taskbar button; the other forms are owned by it.
    bool MainFormOnTaskBar = false;
    // The caption of every message box.
    std::wstring Title;

    ~TApplication();
    void Initialize();

    // Creates a form; the first one created becomes the main form. An error while creating it is
    // shown by the default error handler and start-up goes on.
    template <typename T>
    void CreateForm(T*& reference) {
        auto form = std::make_unique<T>();
        reference = form.get(); // set before the creation event, which may use it
        if (!Create(std::move(form)))
            reference = nullptr;
    }

    // Creates a form once Run has shown and painted the main form, for a form that start-up does not
    // show: the window appears without waiting for it. Until then the reference stays nullptr.
    template <typename T>
    void CreateFormAfterShow(T*& reference) {
        afterShow_.push_back([this, &reference] { CreateForm(reference); });
    }

    TForm* MainForm() const { return mainForm_; }
    // Shows the main form and dispatches messages until it is closed.
    void Run();
    // Dispatches the messages waiting now.
    void ProcessMessages();

    // The default error handler: call it inside a catch block.
    void HandleException() noexcept;
    // The error box: owned by the active window, stop icon, OK.
    void ShowException(const std::wstring& message);

private:
    bool Create(std::unique_ptr<TForm> form);
    void Shutdown();

    std::vector<std::unique_ptr<TForm>> forms_;
    TForm* mainForm_ = nullptr;
    std::vector<std::function<void()>> afterShow_;
    std::unique_ptr<ComApartment> com_;
};

extern TApplication Application;

// An error text as the error box shows it: a "." is added when the last character sorts after ".".
std::wstring ErrorBoxText(std::wstring message);

// A message to the user: no owner, the application's title as caption, OK, kept in front.
void ShowUserMessage(const UserMessage& message);
