// The window layer: the error box text, the check box's click event, handlers' errors stopped at the
// window procedure and shown by the default error handler, and pictures decoded from files, here and in
// the preview's sandboxed decoder.
#include "tests/Pixels.h"
#include "tests/TestSupport.h"
#include "ui/Application.h"
#include "ui/Exception.h"
#include "ui/Picture.h"
#include "ui/PreviewDecoder.h"
#include "ui/TextFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>
#include <optional>

#include <objbase.h>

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

// A form whose texts are longer than its design, as a translation makes them: on the top row a check box
// and the button to its right; below, a button alone; on the bottom panel, a long button between two.
class TGrowingForm : public TForm {
public:
    TCheckBox longBox;
    TButton besideBox, below;
    TPanel bottomPanel;
    TButton first, longButton, last;

protected:
    TFormDescription Description() override {
        using K = TControlKind;
        return {
            .className = L"TGrowingForm",
            .caption = L"Growing form",
            .clientWidth = 300,
            .clientHeight = 120,
            .controls = {
                {.name = L"longBox", .kind = K::CheckBox, .control = &longBox, .bounds = {8, 8, 150, 17},
                 .text = L"A check box whose text is much longer than its box", .tabOrder = 0},
                {.name = L"besideBox", .kind = K::Button, .control = &besideBox, .bounds = {170, 4, 60, 25},
                 .text = L"Next", .tabOrder = 1},
                {.name = L"below", .kind = K::Button, .control = &below, .bounds = {170, 40, 60, 25},
                 .text = L"Below", .tabOrder = 2},
                {.name = L"bottomPanel", .kind = K::Panel, .control = &bottomPanel, .bounds = {0, 0, 0, 40},
                 .align = TAlign::Bottom, .tabOrder = 3},
                {.name = L"first", .kind = K::Button, .control = &first, .parent = &bottomPanel,
                 .bounds = {8, 8, 60, 25}, .text = L"OK", .tabOrder = 0},
                {.name = L"longButton", .kind = K::Button, .control = &longButton, .parent = &bottomPanel,
                 .bounds = {76, 8, 60, 25}, .text = L"A button of many words", .tabOrder = 1},
                {.name = L"last", .kind = K::Button, .control = &last, .parent = &bottomPanel,
                 .bounds = {144, 8, 60, 25}, .text = L"Close", .tabOrder = 2},
            },
        };
    }
};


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
    // Showing a state that is known already, as a loaded setting, is no click.
    TestForm->Check.SetChecked(false, false);
    EXPECT_EQ(TestForm->checkClicks, 2);
    EXPECT_FALSE(TestForm->Check.Checked());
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
            WaitUntil([&] {
                const HWND candidate = ::FindWindowW(L"#32770", L"Brisvane Tests");
                box = candidate && ::IsWindowVisible(candidate) ? candidate : nullptr;
                return box != nullptr;
            });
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

std::wstring Repeated(const std::wstring& text, int times) {
    std::wstring repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// Japanese and Chinese, written without spaces, break between their letters rather than give way to an
// ellipsis; never before a closing mark, which stays on the line before.
TEST(FitToWidth, BreaksTextWithoutSpacesBetweenLettersNotBeforeClosingMarks) {
    const WindowDc screen(nullptr);
    const UniqueFont cjk(::CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L""));
    const SelectedObject font(screen.Get(), cjk.Get());
    const auto width = [&](const std::wstring& line) {
        SIZE size = {};
        ::GetTextExtentPoint32W(screen.Get(), line.c_str(), static_cast<int>(line.size()), &size);
        return static_cast<int>(size.cx);
    };
    const struct {
        const char* what;
        std::wstring text;
        std::wstring room;
    } cases[] = {
        {"Japanese", L"画像を変換しています。大きな画像には時間がかかります。", L"画像を変換して"},
        {"Chinese", L"新版本可供下载，是否访问网站下载（推荐）？", L"新版本可供下"},
        {"a closing mark where the line would end", L"画像。画像。画像。画像。", L"画像"},
        {"Korean, with spaces", L"새 버전을 다운로드할 수 있습니다", L"새 버전을 다운"},
    };
    const std::wstring closing = L"、。，）」？";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int room = width(c.room);
        const FittedText fitted = FitToWidth(screen.Get(), c.text, room);
        EXPECT_FALSE(fitted.shortened) << Narrow(fitted.text);
        std::vector<std::wstring> lines;
        std::wstringstream in(fitted.text);
        for (std::wstring line; std::getline(in, line);)
            lines.push_back(line);
        EXPECT_GT(lines.size(), 1u);
        std::wstring joined;
        for (const std::wstring& line : lines) {
            EXPECT_LE(width(line), room) << Narrow(line);
            EXPECT_EQ(closing.find(line.front()), std::wstring::npos) << Narrow(line);
            joined += line;
        }
        EXPECT_EQ(joined, c.text);
    }
}

// Texts in lines no wider than the room, in the forms' font: broken at spaces, then after a path's
// separators, and only then shortened around an ellipsis; markup whole and taking no room.
TEST(FitToWidth, BreaksAtSpacesThenSeparatorsThenShortens) {
    const WindowDc screen(nullptr);
    const UniqueFont tahoma(::CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                          DEFAULT_PITCH | FF_DONTCARE, L"Tahoma"));
    const SelectedObject font(screen.Get(), tahoma.Get());
    const auto width = [&](const std::wstring& line) {
        const std::wstring shown = WithoutMarkup(line);
        SIZE size = {};
        ::GetTextExtentPoint32W(screen.Get(), shown.c_str(), static_cast<int>(shown.size()), &size);
        return static_cast<int>(size.cx);
    };
    const struct {
        const char* what;
        std::wstring text;
        std::wstring room; // a text as wide as the room
        std::vector<std::wstring> lines; // when the lines are known whatever the font's widths
        bool shortened = false;
    } cases[] = {
        {"fits as it is", L"Custom logon background: on", L"Custom logon background: on", {L"Custom logon background: on"}},
        {"breaks at spaces, which stay", L"word word word word word", L"word word ", {L"word word ", L"word word ", L"word"}},
        {"keeps its own breaks", L"first\nsecond", L"first second", {L"first", L"second"}},
        {"breaks a path after its separators",
         L"Changes at each sign-in, from C:\\Users\\Public\\Pictures\\Lofoten-Islands-Holiday-2026\\Reine (by name)",
         L"Lofoten-Islands-Holiday-2026\\", {}},
        {"keeps a server's two backslashes together", L"\\\\fileserver\\share\\pictures", L"\\\\fileserver", {}},
        {"shortens a name without separators, its extension kept", std::wstring(150, L'x') + L".jpg",
         L"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", {}, true},
        {"a character of two units stays whole", Repeated(L"\U0001F600", 80), Repeated(L"\U0001F600", 15), {}, true},
        {"a character of two units stays whole, one more", Repeated(L"\U0001F600", 80), Repeated(L"\U0001F600", 16), {},
         true},
        {"leaves the markup whole", L"Switched off. <a id=\"switchon\">Switch on</a>", L"Switched off. ",
         {L"Switched off. ", L"<a id=\"switchon\">Switch on</a>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int room = width(c.room);
        const FittedText fitted = FitToWidth(screen.Get(), c.text, room);
        EXPECT_EQ(fitted.shortened, c.shortened) << Narrow(fitted.text);
        std::vector<std::wstring> lines;
        std::wstringstream in(fitted.text);
        for (std::wstring line; std::getline(in, line);)
            lines.push_back(line);
        if (!c.lines.empty()) {
            EXPECT_EQ(lines, c.lines) << Narrow(fitted.text);
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_LE(width(lines[i]), room) << Narrow(lines[i]);
            // A break comes after a space or a separator, or where the text had one.
            if (i + 1 < lines.size() && !c.shortened && c.text.find(L'\n') == std::wstring::npos) {
                EXPECT_TRUE(lines[i].back() == L' ' || lines[i].back() == L'\\') << Narrow(lines[i]);
            }
            EXPECT_FALSE(lines[i].back() == L'\\' && i + 1 < lines.size() && lines[i + 1].front() == L'\\');
        }
        for (size_t i = 0; i < fitted.text.size(); ++i) {
            const bool high = IS_HIGH_SURROGATE(fitted.text[i]);
            const bool low = IS_LOW_SURROGATE(fitted.text[i]);
            EXPECT_EQ(high, i + 1 < fitted.text.size() && IS_LOW_SURROGATE(fitted.text[i + 1])) << "half a character";
            EXPECT_EQ(low, i > 0 && IS_HIGH_SURROGATE(fitted.text[i - 1])) << "half a character";
        }
        if (c.shortened) {
            EXPECT_NE(fitted.text.find(L'\x2026'), std::wstring::npos);
            EXPECT_EQ(fitted.text.back(), c.text.back()); // the end kept
            continue;
        }
        EXPECT_GT(lines.size(), c.room == c.text ? 0u : 1u);
        // The breaks taken out, the text is what it was.
        std::wstring joined;
        for (size_t i = 0; i < fitted.text.size(); ++i)
            if (fitted.text[i] != L'\n' || c.text[joined.size()] == L'\n')
                joined += fitted.text[i];
        EXPECT_EQ(Narrow(joined), Narrow(c.text));
    }
}

TEST(FitInBox, KeepsTheProportionsWithinTheBox) {
    const struct {
        SIZE proportions, box, fitted;
    } cases[] = {
        {{1920, 1080}, {160, 90}, {160, 90}},
        {{1024, 768}, {160, 90}, {120, 90}},   // taller than the box
        {{3000, 1000}, {160, 90}, {160, 53}},  // wider
        {{320, 200}, {160, 90}, {144, 90}},
        {{100000, 1}, {160, 90}, {160, 1}},    // never thinner than a pixel
        {{60000, 40000}, {160, 90}, {135, 90}}, // sides whose product leaves 32 bits
        {{0, 0}, {160, 90}, {160, 90}},        // no proportions: the box
    };
    for (const auto& c : cases) {
        const SIZE fitted = FitInBox(c.proportions, c.box);
        EXPECT_EQ(fitted.cx, c.fitted.cx) << c.proportions.cx << "x" << c.proportions.cy;
        EXPECT_EQ(fitted.cy, c.fitted.cy) << c.proportions.cx << "x" << c.proportions.cy;
    }
}

// Fill's size: rounded up, so that no row or column of the box is left bare.
TEST(CoverBox, KeepsTheProportionsAndCoversTheBox) {
    const struct {
        SIZE proportions, box, covered;
    } cases[] = {
        {{1920, 1080}, {160, 90}, {160, 90}},
        {{1024, 768}, {160, 90}, {160, 120}},    // taller than the box: as wide
        {{3000, 1000}, {160, 90}, {270, 90}},    // wider: as tall
        {{1000, 3}, {160, 90}, {30000, 90}},
        {{7, 3}, {100, 100}, {234, 100}},        // 233.3 columns: one more, never one short
        {{60000, 40000}, {160, 90}, {160, 107}}, // sides whose product leaves 32 bits
        {{0, 0}, {160, 90}, {160, 90}},          // no proportions: the box
    };
    for (const auto& c : cases) {
        const SIZE covered = CoverBox(c.proportions, c.box);
        EXPECT_EQ(covered.cx, c.covered.cx) << c.proportions.cx << "x" << c.proportions.cy;
        EXPECT_EQ(covered.cy, c.covered.cy) << c.proportions.cx << "x" << c.proportions.cy;
    }
}

// The preview's placement: shown in the screen's proportions within the box, the picture stretched to
// that, covering it or fitted in it; of a covering picture only what shows is made. Without the screen's
// proportions (the installed picture) it is shown as it is.
TEST(LayOut, PlacesThePictureAsTheScreenWill) {
    const SIZE box = {160, 90}, screen = {1366, 768}, none = {0, 0};
    const struct {
        const char* what;
        SIZE own, proportions;
        Placement placement;
        PictureLayout expected;
    } cases[] = {
        {"stretched", {400, 300}, screen, Placement::Stretch, {{160, 89}, {160, 89}, {160, 89}}},
        {"filled", {400, 300}, screen, Placement::Fill, {{160, 89}, {160, 120}, {160, 89}}},
        {"fitted", {400, 300}, screen, Placement::Fit, {{160, 89}, {118, 89}, {118, 89}}},
        {"a panorama filled", {30000, 100}, screen, Placement::Fill, {{160, 89}, {26700, 89}, {160, 89}}},
        {"a tall one fitted", {100, 3000}, screen, Placement::Fit, {{160, 89}, {2, 89}, {2, 89}}},
        {"as it is", {400, 300}, none, Placement::Fill, {{120, 90}, {120, 90}, {120, 90}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PictureLayout layout = LayOut(c.own, box, c.proportions, c.placement);
        for (const auto& [got, expected] : {std::pair{layout.shown, c.expected.shown}, {layout.size, c.expected.size},
                                            {layout.visible, c.expected.visible}}) {
            EXPECT_EQ(got.cx, expected.cx);
            EXPECT_EQ(got.cy, expected.cy);
        }
    }
}

TEST(DecodePicture, ScalesWhatTheSystemCodecsRead) {
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    const struct {
        const wchar_t* file;
        SIZE proportions;
        POINT at;
        SIZE size;
        std::optional<COLORREF> pixel;
    } cases[] = {
        {L"small.png", {}, {72, 0}, {144, 90}, 0x000080},     // its own proportions; navy at the top
        {L"small.png", {}, {72, 89}, {144, 90}, 0xFFA500},    // orange at the bottom
        {L"small.png", {16, 9}, {159, 45}, {160, 90}, {}},    // stretched to the screen's shape
        {L"red.jpg", {}, {60, 45}, {120, 90}, 0xFF0000},
        {L"red.gif", {}, {60, 45}, {120, 90}, 0xFF0000},      // a palette picture, enlarged
        {L"red.bmp", {}, {119, 89}, {120, 90}, 0xFF0000},
        {L"clear.png", {}, {80, 45}, {90, 90}, 0x000000},     // see-through: on black, as the conversion does
        {L"clear.png", {}, {10, 45}, {90, 90}, 0x0000FF},
        {L"large.png", {4, 3}, {0, 0}, {120, 90}, {}},
        // Red on the left and blue on the right, turned upright by an orientation tag.
        {L"orientation3.jpg", {}, {20, 40}, {160, 80}, 0x0000FF},
        {L"orientation6.jpg", {}, {22, 10}, {45, 90}, 0xFF0000},
        {L"orientation6.jpg", {}, {22, 80}, {45, 90}, 0x0000FF},
        {L"orientation8.jpg", {}, {22, 10}, {45, 90}, 0x0000FF},
        {L"orientation6.jpg", {16, 9}, {80, 10}, {160, 90}, 0xFF0000}, // turned, then stretched
        {L"animated.gif", {}, {60, 45}, {120, 90}, 0xFF0000},  // the first frame
        {L"cmyk.jpg", {}, {60, 45}, {120, 90}, 0xFF0000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.file) + " at " + std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        const Decoded decoded = Decode(Fixture(c.file), {160, 90}, c.proportions, c.at);
        EXPECT_EQ(decoded.size.cx, c.size.cx);
        EXPECT_EQ(decoded.size.cy, c.size.cy);
        if (c.pixel) {
            EXPECT_TRUE(Near(decoded.pixel, *c.pixel)) << std::hex << decoded.pixel;
        }
    }
    for (const wchar_t* unreadable : {L"notimage.png", L"missing.png"}) {
        SCOPED_TRACE(Narrow(unreadable));
        EXPECT_FALSE(DecodePicture(Fixture(unreadable), {160, 90}));
    }
    ::CoUninitialize();
}

} // namespace

namespace {

// Pictures no one can install are not decoded at all; a cancelled decoding stops; a picture far longer
// than the screen, filling it, is made only as large as the part that shows.
TEST(DecodePicture, DecodesNoMoreThanThePreviewNeeds) {
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    const struct {
        const wchar_t* file;
        DecodeOutcome outcome;
    } cases[] = {
        {L"bomb.png", DecodeOutcome::TooLarge}, // from its header
        {L"bomb.tif", DecodeOutcome::TooLarge}, // from the codec, before it decodes
        {L"notimage.png", DecodeOutcome::Unreadable},
        {L"small.png", DecodeOutcome::Decoded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.file));
        const DecodedPicture decoded = DecodePicture(Fixture(c.file), {160, 90}, {16, 9});
        EXPECT_EQ(decoded.outcome, c.outcome);
        EXPECT_EQ(static_cast<bool>(decoded.bitmap), c.outcome == DecodeOutcome::Decoded);
    }
    const CancelToken cancelled;
    cancelled.Cancel();
    EXPECT_EQ(DecodePicture(Fixture(L"large.png"), {160, 90}, {}, Placement::Stretch, &cancelled).outcome,
              DecodeOutcome::Cancelled);

    // 65000 x 2 pixels covering a 16:9 box would be millions of pixels wide: only its middle is made.
    const DecodedPicture strip = DecodePicture(Fixture(L"strip.png"), {160, 90}, {16, 9}, Placement::Fill);
    ASSERT_EQ(strip.outcome, DecodeOutcome::Decoded);
    DIBSECTION dib = {};
    ::GetObjectW(strip.bitmap.Get(), sizeof(dib), &dib);
    EXPECT_EQ(dib.dsBm.bmWidth, 160);
    EXPECT_EQ(dib.dsBm.bmHeight, 90);
    const BYTE* middle = static_cast<const BYTE*>(dib.dsBm.bmBits) + 45 * dib.dsBm.bmWidthBytes + 80 * 4;
    EXPECT_TRUE(Near(static_cast<COLORREF>(middle[2] << 16 | middle[1] << 8 | middle[0]), 0xFF0000));
    ::CoUninitialize();
}

// A frame whose codec decodes at 1/2, 1/4 and 1/8 of its size, as a JPEG's does: a gradient of 24-bit
// pixels. It counts how often it was decoded whole, and at which size it was asked for.
class ScalingFrame : public IWICBitmapFrameDecode, public IWICBitmapSourceTransform {
public:
    ScalingFrame(UINT width, UINT height) : width_(width), height_(height) {}
    UINT wholeDecodes = 0;
    SIZE asked = {};

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IWICBitmapSource) || iid == __uuidof(IWICBitmapFrameDecode))
            *out = static_cast<IWICBitmapFrameDecode*>(this);
        else if (iid == __uuidof(IWICBitmapSourceTransform))
            *out = static_cast<IWICBitmapSourceTransform*>(this);
        else
            return *out = nullptr, E_NOINTERFACE;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; } // lives on the test's stack
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetSize(UINT* width, UINT* height) override {
        *width = width_;
        *height = height_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID* format) override {
        *format = GUID_WICPixelFormat24bppBGR;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetResolution(double*, double*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect*, UINT, UINT, BYTE*) override {
        ++wholeDecodes;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetMetadataQueryReader(IWICMetadataQueryReader**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetColorContexts(UINT, IWICColorContext**, UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetThumbnail(IWICBitmapSource**) override { return E_NOTIMPL; }

    // As a codec checks what it is given: the last row needs only its own pixels.
    HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT width, UINT height, WICPixelFormatGUID* format,
                                         WICBitmapTransformOptions transform, UINT stride, UINT bufferSize,
                                         BYTE* buffer) override {
        if (rect || transform != WICBitmapTransformRotate0 || *format != GUID_WICPixelFormat24bppBGR ||
            !Native(width, height) || stride < width * 3 || bufferSize < stride * (height - 1) + width * 3)
            return E_INVALIDARG;
        asked = {static_cast<LONG>(width), static_cast<LONG>(height)};
        for (UINT y = 0; y < height; ++y)
            for (UINT x = 0; x < width; ++x) {
                BYTE* p = buffer + y * stride + x * 3;
                p[0] = static_cast<BYTE>(y * 255 / height); // blue grows downwards
                p[1] = 0;
                p[2] = static_cast<BYTE>(x * 255 / width); // red to the right
            }
        return S_OK;
    }
    // The smallest of its own sizes that is at least the one asked for.
    HRESULT STDMETHODCALLTYPE GetClosestSize(UINT* width, UINT* height) override {
        for (const UINT by : {8u, 4u, 2u, 1u})
            if ((width_ + by - 1) / by >= *width && (height_ + by - 1) / by >= *height) {
                *width = (width_ + by - 1) / by;
                *height = (height_ + by - 1) / by;
                return S_OK;
            }
        *width = width_;
        *height = height_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetClosestPixelFormat(WICPixelFormatGUID* format) override {
        *format = GUID_WICPixelFormat24bppBGR;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DoesSupportTransform(WICBitmapTransformOptions transform, BOOL* supported) override {
        *supported = transform == WICBitmapTransformRotate0;
        return S_OK;
    }

private:
    bool Native(UINT width, UINT height) const {
        for (const UINT by : {1u, 2u, 4u, 8u})
            if (width == (width_ + by - 1) / by && height == (height_ + by - 1) / by)
                return true;
        return false;
    }
    UINT width_, height_;
};

// A 24-megapixel photo for a preview is decoded by its codec at an eighth of its size, never whole;
// where the codec's smaller sizes would not cover what is shown, it is left to the ordinary decode.
TEST(ScaledByCodec, TakesTheSmallestOfTheCodecsSizesThatCovers) {
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    UniqueCom<IWICImagingFactory> factory;
    ASSERT_TRUE(SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                             __uuidof(IWICImagingFactory), reinterpret_cast<void**>(factory.Receive()))));
    const struct {
        SIZE want;
        SIZE decoded; // {0, 0}: not by the codec
    } cases[] = {
        {{160, 107}, {750, 500}}, // the preview: an eighth
        {{751, 100}, {1500, 1000}},
        {{2000, 1300}, {3000, 2000}},
        {{3001, 10}, {0, 0}}, // only the whole would cover
        {{6000, 4000}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.want.cx) + "x" + std::to_string(c.want.cy));
        ScalingFrame frame(6000, 4000);
        const UniqueCom<IWICBitmap> scaled = ScaledByCodec(factory.Get(), &frame, c.want);
        EXPECT_EQ(frame.wholeDecodes, 0u);
        if (!c.decoded.cx) {
            EXPECT_FALSE(scaled);
            continue;
        }
        ASSERT_TRUE(scaled);
        UINT width = 0, height = 0;
        scaled.Get()->GetSize(&width, &height);
        EXPECT_EQ(static_cast<LONG>(width), c.decoded.cx);
        EXPECT_EQ(static_cast<LONG>(height), c.decoded.cy);
        // The codec's pixels, row for row: red grows to the right, blue downwards.
        BYTE corner[3] = {};
        const WICRect last = {static_cast<INT>(width) - 1, static_cast<INT>(height) - 1, 1, 1};
        ASSERT_TRUE(SUCCEEDED(scaled.Get()->CopyPixels(&last, 3, 3, corner)));
        EXPECT_NEAR(corner[2], 254, 1);
        EXPECT_NEAR(corner[0], 254, 1);
    }
    ::CoUninitialize();
}

} // namespace

namespace {

std::wstring Probe() { return GetProgramFolder() + L"tests\\TokenProbe.exe"; }

// Each slot hands over the picture of its latest request only, never one it asked for before; the same
// request again starts nothing until the slot is cancelled.
TEST(PictureLoader, EachSlotHandsOverItsLatestPictureOnly) {
    const HWND window = ::CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    constexpr UINT kDecoded = WM_APP + 9;
    PictureLoader loader(window, kDecoded, {}, GetProgramFolder() + L"Brisvane.exe");
    const SIZE box = {160, 90};
    EXPECT_TRUE(loader.Load(PictureSlot::Preview, {Fixture(L"large.png"), box})); // 3:2, 135 x 90
    EXPECT_TRUE(loader.Load(PictureSlot::Preview, {Fixture(L"red.jpg"), box}));   // 4:3, 120 x 90
    EXPECT_TRUE(loader.Load(PictureSlot::Installed, {Fixture(L"clear.png"), box})); // square, 90 x 90
    EXPECT_FALSE(loader.Load(PictureSlot::Installed, {Fixture(L"clear.png"), box}));
    std::optional<DecodedPicture> taken[2];
    const DWORD start = ::GetTickCount();
    while (!(taken[0] && taken[1]) && ::GetTickCount() - start < TimeLimit(30000)) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_POSTMESSAGE);
        MSG message;
        while (::PeekMessageW(&message, window, kDecoded, kDecoded, PM_REMOVE))
            if (std::optional<DecodedPicture> picture =
                    loader.Take(static_cast<PictureSlot>(message.wParam), message.lParam))
                taken[message.wParam] = std::move(picture);
    }
    const SIZE expected[2] = {{120, 90}, {90, 90}};
    for (size_t slot = 0; slot < 2; ++slot) {
        SCOPED_TRACE(slot == 0 ? "preview" : "installed");
        ASSERT_TRUE(taken[slot] && taken[slot]->bitmap);
        BITMAP bitmap = {};
        ASSERT_TRUE(::GetObjectW(taken[slot]->bitmap.Get(), sizeof(bitmap), &bitmap));
        EXPECT_EQ(bitmap.bmWidth, expected[slot].cx);
        EXPECT_EQ(bitmap.bmHeight, expected[slot].cy);
        EXPECT_FALSE(loader.Pending(static_cast<PictureSlot>(slot)));
    }
    EXPECT_FALSE(loader.Load(PictureSlot::Installed, {Fixture(L"clear.png"), box}));
    loader.Cancel(PictureSlot::Installed);
    EXPECT_TRUE(loader.Load(PictureSlot::Installed, {Fixture(L"clear.png"), box}));
    ::DestroyWindow(window);
}

// The preview's decoder runs as nobody: a probe in its place says what its token allows.
TEST(DecodePictureAsNobody, RunsTheDecoderWithoutRights) {
    UniqueKernelHandle file(::CreateFileW(Fixture(L"small.png").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file);
    const RunResult run = RunPreviewDecoder(std::move(file), {160, 90}, {}, Placement::Stretch, nullptr, Probe());
    ASSERT_EQ(static_cast<int>(run.end), static_cast<int>(RunEnd::Finished));
    EXPECT_NE(run.output.find(L"administrators: not a member\r\n"), std::wstring::npos) << Narrow(run.output);
    EXPECT_NE(run.output.find(L"privileges: SeChangeNotifyPrivilege\r\n"), std::wstring::npos) << Narrow(run.output);
}

// The decoder's picture is the one this process would make, pixel for pixel; its outcomes come back, and
// output that is no picture of the box's size is taken for none.
TEST(DecodePictureAsNobody, ShowsWhatThisProcessWouldDecode) {
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    const std::wstring brisvane = GetProgramFolder() + L"Brisvane.exe";
    const struct {
        const wchar_t* file;
        SIZE proportions;
        Placement placement;
        DecodeOutcome outcome;
        std::wstring decoder;
    } cases[] = {
        {L"small.png", {16, 9}, Placement::Fit, DecodeOutcome::Decoded, brisvane},
        {L"orientation6.jpg", {16, 9}, Placement::Fill, DecodeOutcome::Decoded, brisvane},
        {L"clear.png", {}, Placement::Stretch, DecodeOutcome::Decoded, brisvane},
        {L"progressive.jpg", {}, Placement::Stretch, DecodeOutcome::Decoded, brisvane},
        {L"bomb.png", {16, 9}, Placement::Stretch, DecodeOutcome::TooLarge, brisvane}, // here, from its header
        {L"bomb.tif", {16, 9}, Placement::Stretch, DecodeOutcome::TooLarge, brisvane}, // there, from its codec
        {L"notimage.png", {}, Placement::Stretch, DecodeOutcome::Unreadable, brisvane},
        {L"missing.png", {}, Placement::Stretch, DecodeOutcome::Unreadable, brisvane},
        {L"small.png", {}, Placement::Stretch, DecodeOutcome::Unreadable, Probe()}, // text, not pixels
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.file) + " by " + Narrow(c.decoder));
        const DecodedPicture there =
            DecodePictureAsNobody(Fixture(c.file), {160, 90}, c.proportions, c.placement, nullptr, c.decoder);
        EXPECT_EQ(static_cast<int>(there.outcome), static_cast<int>(c.outcome));
        if (c.outcome != DecodeOutcome::Decoded || !there.bitmap)
            continue;
        const DecodedPicture here = DecodePicture(Fixture(c.file), {160, 90}, c.proportions, c.placement);
        DIBSECTION a = {}, b = {};
        ASSERT_TRUE(::GetObjectW(there.bitmap.Get(), sizeof(a), &a) && ::GetObjectW(here.bitmap.Get(), sizeof(b), &b));
        ASSERT_EQ(a.dsBm.bmWidth, b.dsBm.bmWidth);
        ASSERT_EQ(a.dsBm.bmHeight, b.dsBm.bmHeight);
        EXPECT_EQ(std::memcmp(a.dsBm.bmBits, b.dsBm.bmBits, static_cast<size_t>(a.dsBm.bmWidthBytes) * a.dsBm.bmHeight), 0);
    }
    // Cancelled: its process is ended, and nothing is shown.
    const UniqueKernelHandle cancel(::CreateEventW(nullptr, TRUE, TRUE, nullptr));
    EXPECT_EQ(static_cast<int>(DecodePictureAsNobody(Fixture(L"large.png"), {160, 90}, {}, Placement::Stretch,
                                                     cancel.Get(), brisvane)
                                   .outcome),
              static_cast<int>(DecodeOutcome::Cancelled));
    ::CoUninitialize();
}

} // namespace

namespace {

RECT InParent(const TControl& control) {
    RECT r;
    ::GetWindowRect(control.Handle(), &r);
    ::MapWindowPoints(nullptr, ::GetParent(control.Handle()), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

int TextWidthIn(const TControl& control) {
    const WindowDc dc(control.Handle());
    const SelectedObject font(dc.Get(), reinterpret_cast<HFONT>(::SendMessageW(control.Handle(), WM_GETFONT, 0, 0)));
    const std::wstring text = control.Text();
    SIZE size = {};
    ::GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

} // namespace

// A button or box whose text outgrew its design widens; what stands to its right on its row moves by as
// much, what stands elsewhere stays, and the form and its bottom panel widen by what passed the design.
TEST_F(Ui, ControlsGrowToLongerTextsAndTheFormWithThem) {
    TGrowingForm* form = nullptr;
    Application.CreateForm(form);
    ASSERT_TRUE(form);
    const RECT box = InParent(form->longBox), beside = InParent(form->besideBox), below = InParent(form->below);
    EXPECT_GE(box.right - box.left, TextWidthIn(form->longBox) + 16);
    EXPECT_EQ(beside.left - box.right, 170 - 158); // the designed gap
    EXPECT_EQ(below.left, 170);
    EXPECT_EQ(below.right - below.left, 60);

    const RECT first = InParent(form->first), longButton = InParent(form->longButton), last = InParent(form->last);
    EXPECT_EQ(first.left, 8);
    EXPECT_EQ(first.right - first.left, 60);
    EXPECT_GE(longButton.right - longButton.left, TextWidthIn(form->longButton) + 8);
    EXPECT_EQ(last.left - longButton.right, 144 - 136);

    // The form widens by what now passes the rightmost designed edge (230), and keeps its height.
    RECT client;
    ::GetClientRect(form->Handle(), &client);
    const int rightmost = std::max({beside.right, last.right, below.right});
    EXPECT_EQ(client.right, 300 + rightmost - 230);
    EXPECT_EQ(client.bottom, 120);
    EXPECT_EQ(InParent(form->bottomPanel).right, client.right);
}
