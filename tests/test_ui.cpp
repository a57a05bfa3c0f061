// The window layer: the error box text, the check box's click event, and handlers' errors stopped at
// the window procedure and shown by the default error handler.
#include "common/Exception.h"
#include "ui/Application.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

TEST(ErrorBoxText, AddsAPointOnlyAfterCharactersThatSortAfterIt) {
    const struct {
        const wchar_t* message;
        const wchar_t* shown;
    } cases[] = {
        {L"", L""},
        {L"Failed to set data for 'OEMBackground'", L"Failed to set data for 'OEMBackground'"}, // "'" < "."
        {L"Access denied", L"Access denied."},
        {L"Ends with a point.", L"Ends with a point."},
        {L"Ends with a dash -", L"Ends with a dash -"},        // "-" sorts just before "."
        {L"Ends with a slash /", L"Ends with a slash /."},     // "/" sorts just after "."
        {L"Error 42", L"Error 42."},
        {L"Stop!", L"Stop!"},
        {L"trailing blank ", L"trailing blank "},
        {L"caf\u00e9", L"caf\u00e9."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorBoxText(c.message), c.shown) << Narrow(c.message);
}

class TTestForm : public TForm {
public:
    TCheckBox Check;
    TButton RaiseError;
    TButton RaiseStdError;
    int checkClicks = 0;

    void CheckClick() { ++checkClicks; }
    void RaiseErrorClick() { throw Exception(L"Failed to set data for 'OEMBackground'"); }
    void RaiseStdErrorClick() { throw std::runtime_error("Value out of range"); }

protected:
    TFormDescription Description() override {
        using K = TControlKind;
        return {
            .className = L"TTestForm",
            .caption = L"Test form",
            .clientWidth = 300,
            .clientHeight = 120,
            .position = TPosition::ScreenCenter,
            .controls = {
                {.name = L"Check", .kind = K::CheckBox, .control = &Check, .bounds = {8, 8, 200, 17},
                 .text = L"Check", .tabOrder = 0, .checked = true, .onClick = Event(&TTestForm::CheckClick)},
                {.name = L"RaiseError", .kind = K::Button, .control = &RaiseError, .bounds = {8, 40, 100, 25},
                 .text = L"Error", .tabOrder = 1, .onClick = Event(&TTestForm::RaiseErrorClick)},
                {.name = L"RaiseStdError", .kind = K::Button, .control = &RaiseStdError,
                 .bounds = {120, 40, 100, 25}, .text = L"Std error", .tabOrder = 2,
                 .onClick = Event(&TTestForm::RaiseStdErrorClick)},
            },
        };
    }
};

TTestForm* TestForm = nullptr;

class Ui : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Application.Initialize();
        Application.Title = L"Brisvane Tests";
        Application.CreateForm(TestForm);
        ASSERT_TRUE(TestForm);
        TestForm->Show();
        Application.ProcessMessages();
    }
};

TEST_F(Ui, CheckBoxClickFiresForUserAndCodeButNotForTheSameState) {
    ASSERT_TRUE(TestForm->Check.Checked()); // as designed, without an event
    TestForm->checkClicks = 0;
    TestForm->Check.SetChecked(true);
    EXPECT_EQ(TestForm->checkClicks, 0);
    TestForm->Check.SetChecked(false);
    EXPECT_EQ(TestForm->checkClicks, 1);
    EXPECT_FALSE(TestForm->Check.Checked());
    ::SendMessageW(TestForm->Check.Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(TestForm->checkClicks, 2);
    EXPECT_TRUE(TestForm->Check.Checked());
}

// A handler's error stops at the window procedure and shows the error box; the program goes on.
TEST_F(Ui, HandlerErrorsReachTheDefaultErrorHandler) {
    const struct {
        TButton* button;
        const char* text;
    } cases[] = {
        {&TestForm->RaiseError, "Failed to set data for 'OEMBackground'"},
        {&TestForm->RaiseStdError, "Value out of range."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ::SetForegroundWindow(TestForm->Handle());
        Application.ProcessMessages();
        std::wstring text;
        HWND owner = nullptr, box = nullptr;
        // The box is modal on this thread; another one reads and dismisses it.
        std::thread watcher([&] {
            for (int i = 0; i < 2000 && !box; ++i, ::Sleep(10)) {
                const HWND candidate = ::FindWindowW(L"#32770", L"Brisvane Tests");
                if (candidate && ::IsWindowVisible(candidate))
                    box = candidate;
            }
            if (!box)
                return;
            wchar_t buffer[256] = {};
            ::GetWindowTextW(::GetDlgItem(box, 0xFFFF), buffer, 256);
            text = buffer;
            owner = ::GetWindow(box, GW_OWNER);
            for (int i = 0; i < 2000 && ::IsWindow(box); ++i, ::Sleep(10))
                if (i % 50 == 0)
                    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
        ::SendMessageW(c.button->Handle(), BM_CLICK, 0, 0);
        watcher.join();
        ASSERT_TRUE(box);
        EXPECT_EQ(Narrow(text), c.text);
        EXPECT_EQ(owner, TestForm->Handle());
        EXPECT_TRUE(::IsWindow(TestForm->Handle()));
    }
}

} // namespace
