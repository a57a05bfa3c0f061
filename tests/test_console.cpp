// Running hidden console commands through cmd.exe.
#include "common/ProcessRunner.h"
#include "common/Job.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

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

// A command run on a worker leaves the window's thread to its messages, and the worker's message comes
// once the command has ended.
TEST(Job, RunsACommandWhileTheWindowsThreadDispatchesItsMessages) {
    TimerTicks ticks;
    Job<void> worker;
    RunResult run;
    ASSERT_TRUE(worker.Start([&](const CancelToken& cancel) {
        run = RunConsoleCommand(L"\"" + Here() + L"tests\\Sleep.exe\" 1500", Here(),
                                RunOptions{cancel.Event(), INFINITE, {}});
    }));
    for (HANDLE thread = worker.Thread(); !worker.Wait(0);) {
        ::MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&message);
    }
    EXPECT_EQ(run.end, RunEnd::Finished);
    // Two ticks prove that messages flowed (about 30 come on an idle machine).
    EXPECT_GE(ticks.Count(), 2);
}

// A worker that goes while its command runs cancels it and waits for its end: nothing it started is
// left running, and it writes into nothing that is gone.
TEST(Job, GoingCancelsTheWorkAndWaitsForIt) {
    RunResult run;
    {
        Job<void> worker;
        ASSERT_TRUE(worker.Start([&](const CancelToken& cancel) {
            run = RunConsoleCommand(L"\"" + Here() + L"tests\\Sleep.exe\" 120000", Here(),
                                    RunOptions{cancel.Event(), INFINITE, {}});
        }));
        WaitUntil([] { return CountProcesses(L"Sleep.exe") > 0; }, 10000);
    }
    EXPECT_EQ(run.end, RunEnd::Cancelled);
    EXPECT_EQ(CountProcesses(L"Sleep.exe"), 0);
}

} // namespace

// A bounded run: the time limit and a cancel each end the command and everything it started at once.
TEST(RunConsoleCommand, TimeLimitAndCancelEndTheCommandAndAllItStarted) {
    const UniqueKernelHandle cancel(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const struct {
        const char* what;
        RunOptions options;
        RunEnd end;
    } cases[] = {
        {"time limit", RunOptions{nullptr, 1000, {}}, RunEnd::TimedOut},
        {"cancel", RunOptions{cancel.Get(), INFINITE, {}}, RunEnd::Cancelled},
    };
    for (const auto& c : cases) {
        for (const size_t commands : {1, 2}) {
            SCOPED_TRACE(std::string(c.what) + ", commands: " + std::to_string(commands));
            ::ResetEvent(cancel.Get());
            std::thread canceller([&] {
                ::Sleep(1000);
                ::SetEvent(cancel.Get());
            });
            // cmd.exe starts the sleeper, which starts nothing: all must go.
            const std::vector<std::wstring> sleepers(commands, L"\"" + Here() + L"tests\\Sleep.exe\" 60000");
            const RunResult run = RunConsoleCommands(sleepers, Here(), c.options);
            canceller.join();
            EXPECT_EQ(static_cast<int>(run.end), static_cast<int>(c.end));
            for (int i = 0; i < 100 && CountProcesses(L"Sleep.exe") > 0; ++i)
                ::Sleep(50);
            EXPECT_EQ(CountProcesses(L"Sleep.exe"), 0);
        }
    }
}

// Several commands run at once (each waits for the other's mark before it ends), their output is
// collected together, and the run's exit code is the first failure's.
TEST(RunConsoleCommand, SeveralCommandsRunAtOnce) {
    TempFolder dir(L"at-once");
    const auto waitingFor = [&](const std::wstring& mine, const std::wstring& other) {
        return L"echo.> " + mine + L".mark& for /L %i in (1,1,200) do @if not exist " + other + L".mark \"" + Here() +
               L"tests\\Sleep.exe\" 50";
    };
    const RunResult run =
        RunConsoleCommands({waitingFor(L"a", L"b") + L"& if exist b.mark echo a saw b",
                            waitingFor(L"b", L"a") + L"& if exist a.mark echo b saw a& exit 3"},
                           dir.Path(), {});
    EXPECT_EQ(static_cast<int>(run.end), static_cast<int>(RunEnd::Finished));
    EXPECT_NE(run.output.find(L"a saw b"), std::wstring::npos) << Narrow(run.output);
    EXPECT_NE(run.output.find(L"b saw a"), std::wstring::npos) << Narrow(run.output);
    EXPECT_EQ(run.exitCode, 3u);
}

// Variables given for the run are the command's own; this process keeps its environment.
TEST(RunConsoleCommand, GivenVariablesAreTheCommandsOwn) {
    const EnvironmentVariable mine(L"BRISVANE_TEST_VALUE", L"this process's");
    const RunResult run = RunConsoleCommand(L"echo %BRISVANE_TEST_VALUE%", Here(),
                                            RunOptions{nullptr, INFINITE, {{L"brisvane_test_value", L"given"}}});
    EXPECT_EQ(static_cast<int>(run.end), static_cast<int>(RunEnd::Finished));
    EXPECT_EQ(run.output, L"given\r\n");
    EXPECT_EQ(RunConsoleCommand(L"echo %BRISVANE_TEST_VALUE%", Here()), L"this process's\r\n");
}
