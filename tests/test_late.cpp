// Functions of system DLLs found at their first call, and what the routines that use them give when
// those DLLs cannot be loaded.
#include "background/RotationTask.h"
#include "common/DesktopShell.h"
#include "common/Files.h"
#include "common/LateBound.h"
#include "tests/TestSupport.h"
#include "ui/Controls.h"
#include "ui/Picture.h"
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(LateBound, FindsAFunctionOfASystemDllAndCallsIt) {
    const LateBound<decltype(&::GetFileVersionInfoSizeW)> size{L"version.dll", "GetFileVersionInfoSizeW"};
    ASSERT_TRUE(size);
    DWORD ignored = 0;
    EXPECT_GT(size((GetSystemDir() + L"kernel32.dll").c_str(), &ignored), 0u);
}

TEST(LateBound, MissingDllOrFunctionIsFalse) {
    const LateBound<decltype(&::ShellExecuteW)> noDll{L"no-such-library.dll", "ShellExecuteW"};
    const LateBound<decltype(&::ShellExecuteW)> noFunction{L"shell32.dll", "NoSuchFunction"};
    EXPECT_FALSE(noDll);
    EXPECT_FALSE(noFunction);
}

// A DLL put beside the program under a system DLL's name is never the one loaded.
TEST(LateBound, OnlyTheSystemFolderIsSearched) {
    const std::wstring planted = GetProgramFolder() + L"brisvane-planted.dll";
    ASSERT_TRUE(::CopyFileW((GetSystemDir() + L"version.dll").c_str(), planted.c_str(), FALSE));
    const LateBound<decltype(&::GetFileVersionInfoSizeW)> size{L"brisvane-planted.dll", "GetFileVersionInfoSizeW"};
    EXPECT_FALSE(size);
    ::DeleteFileW(planted.c_str());
}

// Run by its own test entry, with Wine told not to load the shell, COM, the dialogs and the Internet
// client (BRISVANE_DLLS_DISABLED is set there): each routine gives its normal failure result.
class DllsMissing : public ::testing::Test {
protected:
    void SetUp() override {
        if (!::_wgetenv(L"BRISVANE_DLLS_DISABLED"))
            GTEST_SKIP() << "runs in the entry that disables the DLLs";
        for (const wchar_t* dll : {L"shell32.dll", L"ole32.dll", L"oleaut32.dll", L"comdlg32.dll", L"wininet.dll"}) {
            UniqueModule module(::LoadLibraryW(dll));
            ASSERT_FALSE(module) << Narrow(dll) << " was loaded after all";
        }
    }
};

TEST_F(DllsMissing, RoutinesGiveTheirFailureResults) {
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY), L"");
    ShellOpen(L"http://127.0.0.1:9/");
    EXPECT_TRUE(CheckForUpdates(L"http://127.0.0.1:9/check", L"1.0.0.0").outcome == UpdateCheckOutcome::Unreachable);
    TOpenDialog dialog;
    dialog.FileName = L"kept.png";
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, L"kept.png");
    EXPECT_FALSE(DecodePicture(Fixture(L"red.jpg"), {160, 90}));
    const HRESULT registered = RegisterRotationTask(GetProgramPath());
    EXPECT_FALSE(SUCCEEDED(registered));
    EXPECT_NE(TaskErrorText(registered), L"");
    EXPECT_FALSE(SUCCEEDED(RemoveRotationTask()));
    const RotationTaskState state = ReadRotationTask();
    EXPECT_FALSE(state.exists);
    EXPECT_NE(state.error, L"");
}

} // namespace
