// Running hidden console commands through cmd.exe.
#include "background/uConsoleCommand.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

namespace {

std::wstring Here() { return GetProgramFolder(); }

TEST(RunConsoleCommand, SilentCommandGivesEmptyText) {
    EXPECT_EQ(RunConsoleCommand(L"rem nothing to say", Here()), L"");
}

// Several times the pipe's 4096-byte read: pieces split anywhere come back whole and in order.
TEST(RunConsoleCommand, LongOutputArrivesWholeAndInOrder) {
    std::wstring expected;
    for (int i = 1; i <= 3000; ++i)
        expected += L"line" + std::to_wstring(i) + L"\r\n";
    const std::wstring output = RunConsoleCommand(L"for /L %i in (1,1,3000) do @echo line%i", Here());
    EXPECT_GT(expected.size(), 4096u * 6);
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
    // Two ticks prove that messages flow (about 30 come on an idle machine); a blocking read gives none.
    EXPECT_GE(ticks.Count(), 2);
}

} // namespace
