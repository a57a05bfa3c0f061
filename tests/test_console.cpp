// Running hidden console commands through cmd.exe.
#include "background/uConsoleCommand.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

namespace {

std::wstring Here() { return GetProgramFolder(); }

TEST(RunConsoleCommand, SilentCommandGivesEmptyText) {
    EXPECT_EQ(RunConsoleCommand(L"rem nothing to say", Here()), L"");
}

TEST(RunConsoleCommand, LongOutputArrivesWholeAndInOrder) {
    std::wstring expected;
    for (int i = 1; i <= 400; ++i)
        expected += L"line" + std::to_wstring(i) + L"\r\n";
    const std::wstring output = RunConsoleCommand(L"for /L %i in (1,1,400) do @echo line%i", Here());
    EXPECT_GT(expected.size(), 255u * 4);
    EXPECT_EQ(output, expected);
}

TEST(RunConsoleCommand, StandardErrorIsCapturedWithStandardOutput) {
    const std::wstring output = RunConsoleCommand(L"echo to-out& echo to-err 1>&2", Here());
    EXPECT_NE(output.find(L"to-out"), std::wstring::npos) << output.size();
    EXPECT_NE(output.find(L"to-err"), std::wstring::npos) << output.size();
    EXPECT_LT(output.find(L"to-out"), output.find(L"to-err"));
}

TEST(RunConsoleCommand, RunsInTheWorkingFolder) {
    TempFolder dir(L"console-cwd");
    RunConsoleCommand(L"echo here> marker.txt", dir.Path());
    EXPECT_TRUE(FileExists(dir.Path() + L"marker.txt"));
}

TEST(RunConsoleCommand, MissingWorkingFolderStartsNothing) {
    TempFolder dir(L"console-missing");
    EXPECT_EQ(RunConsoleCommand(L"echo ran> \"" + dir.Path() + L"ran.txt\"", dir.Path() + L"no\\such\\folder"),
              L"");
    EXPECT_FALSE(FileExists(dir.Path() + L"ran.txt"));
}

// While a silent command runs, the calling thread's windows keep getting their messages.
TEST(RunConsoleCommand, WindowMessagesAreDispatchedWhileTheCommandIsSilent) {
    TimerTicks ticks;
    RunConsoleCommand(L"\"" + Here() + L"tests\\Sleep.exe\" 1500", Here());
    EXPECT_GE(ticks.Count(), 10); // about 30 expected; a blocking read would give none
}

} // namespace
