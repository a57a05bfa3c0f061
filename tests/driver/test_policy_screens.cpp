// The organisation's picture on a share, made on each machine for its own screen, as the installer's
// task makes it: Brisvane.com /policy, on the virtual desktop whose size the test sets.
#include "common/PictureSize.h"
#include "tests/LogonBackgroundTest.h"
#include "tests/PolicyTest.h"
#include "tests/RunProgram.h"
#include "tests/driver/Driver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring Console() { return L"\"" + GetProgramFolder() + L"Brisvane.com\""; }
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// \\server\share\ as Wine reaches a share: a folder under the prefix's dosdevices\unc, made for as long
// as the object lives.
class Share {
public:
    Share(const std::wstring& server, const std::wstring& share) : path_(L"\\\\" + server + L"\\" + share + L"\\") {
        std::wstring prefix = L"Z:";
        for (const wchar_t c : std::wstring(::_wgetenv(L"WINEPREFIX") ? ::_wgetenv(L"WINEPREFIX") : L""))
            prefix += c == L'/' ? L'\\' : c;
        folder_ = prefix + L"\\dosdevices\\unc";
        for (const std::wstring& level : {std::wstring(), L"\\" + server, L"\\" + server + L"\\" + share}) {
            ::CreateDirectoryW((folder_ + level).c_str(), nullptr);
        }
        folder_ += L"\\" + server + L"\\" + share + L"\\";
    }
    ~Share() { TempFolder::RemoveTree(folder_); }
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;
    // \\server\share\ with its closing backslash.
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_, folder_;
};

class GroupPolicyScreens : public LogonBackgroundTest {
protected:
    void SetUp() override {
        LogonBackgroundTest::SetUp();
        ClearGroupPolicy();
    }
    void TearDown() override {
        ClearGroupPolicy();
        LogonBackgroundTest::TearDown();
    }
};

TEST_F(GroupPolicyScreens, PictureOnAShareIsMadeForEachScreen) {
    const Share share(L"fileserver", L"pictures");
    ASSERT_TRUE(::CopyFileW(Fixture(L"circle.png").c_str(), (share.Path() + L"logo.png").c_str(), FALSE));
    GroupPolicies::Set(policy::Picture, REG_EXPAND_SZ, TextData(share.Path() + L"logo.png"));
    GroupPolicies::SetNumber(policy::Placement, 1);
    const struct {
        int width, height;
        const char* said;
    } runs[] = {
        {1366, 768, "The logon picture is now \\\\fileserver\\pictures\\logo.png, as the Group Policy sets it."},
        {1920, 1080, "The logon picture is now \\\\fileserver\\pictures\\logo.png, as the Group Policy sets it."},
        // The same screen again: nothing to make.
        {1920, 1080, "The picture the Group Policy sets is in place: nothing has changed since it was applied."},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.width);
        const ScreenSize size(run.width, run.height);
        ASSERT_TRUE(size.Changed());
        const Ran ran = RunProgram(Console() + L" /policy");
        EXPECT_EQ(ran.code, 0u) << ran.err;
        EXPECT_TRUE(Contains(ran.out, run.said)) << ran.out;
        EXPECT_EQ(Switch().data, Dword(1));
        const auto [width, height] = PictureSizeOf(PictureFileStart(LogonBackgroundFile()));
        EXPECT_EQ(width, run.width);
        EXPECT_EQ(height, run.height);
    }
    // The task that runs it at each start-up, sign-in and unlock; /status names the organisation's picture.
    EXPECT_TRUE(ReadTask(PolicyTask).exists);
    const Ran status = RunProgram(Console() + L" /status");
    EXPECT_TRUE(Contains(status.out, "Set by your organisation: \\\\fileserver\\pictures\\logo.png\r\n")) << status.out;
}

} // namespace
