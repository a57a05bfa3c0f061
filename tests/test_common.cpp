// Folder, file, text, screen and registry helpers, the event log and the rotation's scheduled task,
// against the real file system, registry, event log and Task Scheduler.
#include "background/RotationTask.h"
#include "common/EventLog.h"
#include "common/FileSwap.h"
#include "common/FileVersion.h"
#include "common/Files.h"
#include "common/InstallLock.h"
#include "common/Job.h"
#include "common/Journal.h"
#include "common/LateBound.h"
#include "common/PictureSize.h"
#include "common/ProcessRunner.h"
#include "common/Registry.h"
#include "common/Screen.h"
#include "common/Text.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <msxml2.h>
#include <sddl.h>
#include <shlobj.h>
#include <taskschd.h>
#include <winioctl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iostream>
#include <regex>
#include <span>
#include <thread>

namespace {

// The length is checked first, so path[size - 2] exists for the shortest text that can pass. "C:\"
// passes, "C:\\" fails on its second last character, and a lone "\" fails for being too short.
bool EndsWithOneDelimiter(const std::wstring& path) {
    return path.size() >= 2 && path.back() == L'\\' && path[path.size() - 2] != L'\\';
}

TEST(Folders, EndWithExactlyOneDelimiter) {
    for (const std::wstring& path : {GetSystemDir(), GetTempDir(), GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY)}) {
        EXPECT_TRUE(EndsWithOneDelimiter(path)) << Narrow(path);
        EXPECT_TRUE(DirectoryExists(path)) << Narrow(path);
    }
    // The system's call gives its folder without a closing delimiter, so the expected text adds
    // one. This pins the value itself, where the loop above looks at its form and whether it
    // exists.
    wchar_t system[MAX_PATH];
    ::GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(GetSystemDir(), std::wstring(system) + L"\\");
}

TEST(Folders, ProgramFolderHoldsTheRunningExecutable) {
    const std::wstring folder = GetProgramFolder();
    ASSERT_TRUE(EndsWithOneDelimiter(folder));
    // The path is cut to the folder's length and compared, so the folder, closing delimiter
    // included, has to be a true beginning of the program's path.
    EXPECT_EQ(GetProgramPath().substr(0, folder.size()), folder);
    EXPECT_TRUE(FileExists(GetProgramPath()));
}

TEST(Files, SizeByName) {
    TempFolder dir(L"sizes");
    WriteBytes(dir.Path() + L"empty.bin", "");
    WriteBytes(dir.Path() + L"five.bin", "12345");
    ::CreateDirectoryW((dir.Path() + L"sub").c_str(), nullptr);
    // A missing file gives -1, so that it can be told from an empty one, which gives 0. A folder
    // also gives 0 and not -1, so a size of 0 alone does not prove that a file is there.
    const struct {
        const wchar_t* name;
        int64_t size;
    } cases[] = {{L"missing.bin", -1}, {L"empty.bin", 0}, {L"five.bin", 5}, {L"sub", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetFileSizeByName(dir.Path() + c.name), c.size) << Narrow(c.name);
}

TEST(Files, SizePastFourGigabytesKeepsTheHighPart) {
    TempFolder dir(L"huge");
    const std::wstring path = dir.Path() + L"huge.bin";
    // The size is 0x140000007, or 5368709127. Its high 32 bits are 1 and its low ones 0x40000007,
    // so code that dropped the high part would answer 1073741831 and fail the comparison.
    const int64_t size = (int64_t{5} << 30) + 7; // sparse: no real 5 GiB written
    {
        // The handle lives in a block of its own, so it is closed before the size is asked by
        // name. The file is opened with no sharing, and a handle still open could stand in the way
        // of other openings.
        UniqueKernelHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(file);
        // DeviceIoControl wants a place for the byte count when it is given no OVERLAPPED, even
        // though this request returns no data.
        DWORD ignored = 0;
        ::DeviceIoControl(file.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
        LARGE_INTEGER end;
        end.QuadPart = size;
        // Moving the pointer past the end does not lengthen the file. SetEndOfFile does that, at
        // the place where the pointer stands, so the order of the two calls matters.
        ASSERT_TRUE(::SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN));
        ASSERT_TRUE(::SetEndOfFile(file.Get()));
    }
    EXPECT_EQ(GetFileSizeByName(path), size);
}

TEST(Files, ExistenceOfFilesAndFolders) {
    TempFolder dir(L"exists");
    WriteBytes(dir.Path() + L"a.txt", "a");
    EXPECT_TRUE(FileExists(dir.Path() + L"a.txt"));
    EXPECT_FALSE(FileExists(dir.Path() + L"b.txt"));
    // The path given here ends in a delimiter, as TempFolder hands it out, and the same text has
    // to count as a folder three lines on. The two questions must not both say yes for one path.
    EXPECT_FALSE(FileExists(dir.Path())); // a folder is not a file
    EXPECT_FALSE(FileExists(L""));
    EXPECT_TRUE(DirectoryExists(dir.Path()));
    EXPECT_FALSE(DirectoryExists(dir.Path() + L"a.txt"));
}

TEST(Files, VersionText) {
    // This test program carries no version resource: one blank, never an empty text.
    EXPECT_EQ(GetFileVersionStr(GetProgramPath()), L" ");
    EXPECT_EQ(GetFileVersionStr(L"C:\\no\\such\\file.exe"), L" ");
    const std::wstring kernel = GetFileVersionStr(GetSystemDir() + L"kernel32.dll");
    EXPECT_TRUE(std::regex_match(Narrow(kernel), std::regex(R"(\d+\.\d+\.\d+\.\d+)"))) << Narrow(kernel);
}

// The version's numbers, where the text has one: what the copies of the program are compared by.
TEST(Files, VersionNumbers) {
    // The same two files that give a single blank as text give no value here, so callers can tell
    // "no version" from a version made of zeros.
    EXPECT_FALSE(ReadFileVersion(GetProgramPath()).has_value());
    EXPECT_FALSE(ReadFileVersion(L"C:\\no\\such\\file.exe").has_value());
    const std::optional<FileVersion> kernel = ReadFileVersion(GetSystemDir() + L"kernel32.dll");
    ASSERT_TRUE(kernel.has_value());
    EXPECT_EQ(kernel->Text(), GetFileVersionStr(GetSystemDir() + L"kernel32.dll"));
    // By the first number that differs, not by the text: 1.10 is after 1.9.
    EXPECT_LT((FileVersion{{1, 9, 0, 0}}), (FileVersion{{1, 10, 0, 0}}));
    // The third number settles it before the fourth is looked at, even when the fourth is the
    // largest that 16 bits hold.
    EXPECT_LT((FileVersion{{1, 0, 0, 65535}}), (FileVersion{{1, 0, 1, 0}}));
}

// The display mode tells the screen's real pixels; the metrics, which Windows scales down for a program
// it thinks is not dpi-aware (a 1920 x 1080 screen at 150 % is 1280 x 720 there), only stand in when the
// mode tells nothing.
TEST(Screen, SizeComesFromTheDisplayModeNotTheMetrics) {
    // This is handed in as the size from the metrics. No mode in the table has this size, so
    // getting it back shows that the fallback was taken.
    const SIZE scaledDown = {1280, 720};
    struct Case {
        const char* name;
        // False hands a null mode to ScreenPixelsFromMode, as when the system could not tell one.
        bool told;
        // The fields value says which members of the mode count. In "mode without its size" width
        // and height are filled in with 1920 and 1080, but their bits are missing, so the numbers
        // must be ignored.
        DWORD fields, width, height, orientation;
        SIZE expected;
    };
    // Both bits are needed before the mode's size is used. With the width's bit alone the result
    // is the whole fallback, not a mix of one side from each source.
    const DWORD both = DM_PELSWIDTH | DM_PELSHEIGHT;
    const Case cases[] = {
        {"150 % laptop", true, both, 1920, 1080, DMDO_DEFAULT, {1920, 1080}},
        {"4:3 screen", true, both | DM_BITSPERPEL, 1024, 768, DMDO_DEFAULT, {1024, 768}},
        {"turned to portrait: the mode is already turned", true, both | DM_DISPLAYORIENTATION, 1080, 1920, DMDO_90,
         {1080, 1920}},
        {"4K at 200 %", true, both, 3840, 2160, DMDO_DEFAULT, {3840, 2160}},
        {"no mode told", false, 0, 0, 0, DMDO_DEFAULT, scaledDown},
        {"mode without its size", true, DM_BITSPERPEL, 1920, 1080, DMDO_DEFAULT, scaledDown},
        {"width only", true, DM_PELSWIDTH, 1920, 0, DMDO_DEFAULT, scaledDown},
        {"zero size", true, both, 0, 0, DMDO_DEFAULT, scaledDown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode starts as zeros, so a member that the case does not set cannot carry a value
        // over from the case before.
        DEVMODEW mode = {};
        mode.dmSize = sizeof(mode);
        mode.dmFields = c.fields;
        mode.dmPelsWidth = c.width;
        mode.dmPelsHeight = c.height;
        mode.dmDisplayOrientation = c.orientation;
        const SIZE got = ScreenPixelsFromMode(c.told ? &mode : nullptr, scaledDown);
        EXPECT_EQ(got.cx, c.expected.cx);
        EXPECT_EQ(got.cy, c.expected.cy);
    }

    // Here: the mode of the primary screen.
    DEVMODEW mode = {};
    mode.dmSize = sizeof(mode);
    // A null device name asks for the current display device of the calling thread, and dmSize has
    // to be set before the call. The mode read here is then compared with what PrimaryScreenPixels
    // finds by itself.
    ASSERT_TRUE(::EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    const SIZE here = PrimaryScreenPixels();
    EXPECT_EQ(here.cx, static_cast<LONG>(mode.dmPelsWidth));
    EXPECT_EQ(here.cy, static_cast<LONG>(mode.dmPelsHeight));
}

TEST(Text, TrimRemovesBlanksAndControlCharacters) {
    // The blank between a and b stays: trimming works on the ends. At the right end a blank, a
    // control character and another blank are mixed, so both kinds have to be removed in one go.
    EXPECT_EQ(Trim(L" \t\r\n a b \x01 "), L"a b");
    EXPECT_EQ(Trim(L"   "), L"");
    EXPECT_EQ(Trim(L""), L"");
}

TEST(Text, ReplaceAllIgnoresLetterCase) {
    // The mark searched for is "%S" in either letter case, wherever it stands. In "100%sure" the
    // "%s" is taken out of the word and "ure" is left. In "%%SS" the first percent sign starts no
    // mark, the second one does, and the last S stays as it was.
    const struct {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"The new version %S is available for download.", L"The new version v1.0.0.1 is available for download."},
        {L"%s and %S", L"v1.0.0.1 and v1.0.0.1"},
        {L"%S%s", L"v1.0.0.1v1.0.0.1"},
        {L"100%sure", L"100v1.0.0.1ure"},
        {L"%%SS", L"%v1.0.0.1S"},
        {L"no mark, %d, %", L"no mark, %d, %"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceAllIgnoringCase(c.text, L"%S", L"v1.0.0.1"), c.expected) << Narrow(c.text);
    // What was put in is not searched again.
    EXPECT_EQ(ReplaceAllIgnoringCase(L"%S", L"%s", L"%s%S"), L"%s%S");
    // Here the text searched for is in small letters and the text it is searched in has mixed
    // case, the other way round from the table, so neither side may be compared as it stands.
    EXPECT_EQ(ReplaceAllIgnoringCase(L"Ab AB ab", L"ab", L"x"), L"x x x");
}

// Memory whose last bytes are followed by a page that faults when touched: a read past them ends the
// test program at once.
class GuardedBytes {
public:
    // `most` is the largest count that Place may later be given. The constructor does not throw: a
    // failure shows in Guarded(), which has to be asked before Place.
    explicit GuardedBytes(size_t most) {
        SYSTEM_INFO system;
        ::GetSystemInfo(&system);
        const size_t page = system.dwPageSize;
        // This rounds up to whole pages and leaves at least one byte over. With pages of 4096
        // bytes, 0 gives 4096, 5000 gives 8192, and 4096 also gives 8192. There is thus a readable
        // page even for an empty picture.
        readable_ = (most / page + 1) * page;
        // One page more than the readable ones is taken in the same allocation, so that the guard
        // page directly follows them and no other allocation can lie in between.
        base_ = static_cast<unsigned char*>(::VirtualAlloc(nullptr, readable_ + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD was = 0;
        // VirtualProtect fails if it has no place to store the old protection, which is why `was`
        // is there although nobody reads it. When the allocation failed, the call is skipped and
        // guarded_ is false.
        guarded_ = base_ && ::VirtualProtect(base_ + readable_, page, PAGE_NOACCESS, &was);
    }
    // MEM_RELEASE wants a size of 0 and frees the whole reservation, the guard page with it.
    ~GuardedBytes() {
        if (base_)
            ::VirtualFree(base_, 0, MEM_RELEASE);
    }
    // A copy would hold the same address and release it a second time.
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    bool Guarded() const { return guarded_; }
    // The first `n` bytes, ending right before the guard page.
    std::span<const unsigned char> Place(const std::string& bytes, size_t n) {
        // The bytes are pushed against the end of the readable part. With 8192 readable bytes and
        // n = 10 they lie at 8182 to 8191, and index 10 is the guard page's first byte. With n = 0
        // the span is empty and starts on the guard page itself. Each call writes over the memory
        // of earlier ones, so a span is good until the next Place.
        unsigned char* start = base_ + readable_ - n;
        std::memcpy(start, bytes.data(), n);
        return {start, n};
    }

private:
    unsigned char* base_ = nullptr;
    size_t readable_ = 0;
    bool guarded_ = false;
};

// Every reader, given each beginning of a picture file of every format (from nothing to the whole file,
// where the header is), reads none of the bytes after it; the whole file tells the size. Offsets that
// point as far as 32 bits go, which would wrap around in the 32-bit program, are refused too.
TEST(PictureHeaders, NoReaderReadsPastItsBytes) {
    using namespace std::string_literals;
    const auto file = [](const wchar_t* name) { return ReadBytes(Fixture(name)); };
    // The last two pictures are written out by hand. Their literals end in s because they hold
    // zero bytes, at which a plain C string would stop. The EXIF one is split before "Exif", since
    // the E would otherwise be read as another digit of \x12.
    const struct {
        const char* what;
        std::string bytes;
        PictureFormat format;
        // A picture whose size cannot be read gives 0 by 0. In the TIFF case the directory is at
        // 0xFFFFFFFF, and adding its two-byte count in 32 bits would wrap to 1. In the EXIF case
        // the offset 0xFFFFFFF3 counts from byte 12 of the file, which makes 0xFFFFFFFF again.
        std::pair<int, int> size;
        // The orientation is 1 for a picture that carries none, and also where the EXIF directory
        // cannot be reached.
        int orientation;
    } cases[] = {
        {"JPEG", file(L"red.jpg"), PictureFormat::Jpeg, {400, 300}, 1},
        {"JPEG with an orientation", file(L"orientation6.jpg"), PictureFormat::Jpeg, {80, 40}, 6},
        {"PNG", file(L"small.png"), PictureFormat::Png, {320, 200}, 1},
        {"GIF", file(L"red.gif"), PictureFormat::Gif, {40, 30}, 1},
        {"BMP", file(L"red.bmp"), PictureFormat::Bmp, {40, 30}, 1},
        {"TIFF, little-endian", file(L"pages.tif"), PictureFormat::Tiff, {40, 30}, 1},
        {"TIFF, big-endian", file(L"bigendian.tif"), PictureFormat::Tiff, {40, 30}, 1},
        {"WebP", file(L"clear.webp"), PictureFormat::WebP, {64, 64}, 1},
        {"HEIC", file(L"iphone.heic"), PictureFormat::Heic, {80, 40}, 1},
        {"TIFF directory at the last offset", "II*\0\xFF\xFF\xFF\xFF"s, PictureFormat::Tiff, {0, 0}, 1},
        {"EXIF directory at the last offset",
         "\xFF\xD8\xFF\xE1\0\x12" "Exif\0\0II*\0\xF3\xFF\xFF\xFF\0\0\xFF\xD9"s, PictureFormat::Jpeg, {0, 0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fixture that could not be read would otherwise run the loop once, on nothing, and test
        // nothing of its format.
        ASSERT_FALSE(c.bytes.empty());
        // Each length is copied anew, so the work grows with the square of the size: just under
        // 16384 bytes means about 134 million bytes copied in all.
        ASSERT_LT(c.bytes.size(), 16384u) << "a picture this small keeps the test quick";
        GuardedBytes memory(c.bytes.size());
        ASSERT_TRUE(memory.Guarded());
        // Both ends are included: a picture of 10 bytes is tried at 11 lengths, from 0 to 10.
        for (size_t n = 0; n <= c.bytes.size(); ++n) {
            const std::span<const unsigned char> start = memory.Place(c.bytes, n);
            // All three readers run at every length, whichever format the picture has. For the
            // shorter beginnings the results are not compared, because the check there is that the
            // calls come back without a fault.
            const PictureFormat format = PictureFormatOf(start);
            const std::pair<int, int> size = PictureSizeOf(start);
            const int orientation = ExifOrientation(start);
            if (n == c.bytes.size()) {
                EXPECT_EQ(static_cast<int>(format), static_cast<int>(c.format));
                EXPECT_EQ(size, c.size);
                EXPECT_EQ(orientation, c.orientation);
            }
        }
    }
}

// A window of this thread's for a job to post to, and the messages it has had.
class JobWindow {
public:
    // Numbers from WM_APP on are for a program's own messages, so no system message sent to the
    // STATIC window has this one.
    static constexpr UINT kDone = WM_APP + 7;
    // The parent HWND_MESSAGE makes this a window that is not shown and just receives messages.
    // Posted messages go into the queue of the thread that creates it, so Posted has to be called
    // on that same thread.
    JobWindow() : window_(::CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {}
    ~JobWindow() { ::DestroyWindow(window_); }
    JobWindow(const JobWindow&) = delete;
    JobWindow& operator=(const JobWindow&) = delete;
    HWND Handle() const { return window_; }
    // The kDone messages posted to it, once `count` have come (or all that came within a generous limit).
    std::vector<MSG> Posted(size_t count) const {
        std::vector<MSG> posted;
        // The elapsed time is an unsigned difference, which stays right when the tick count wraps.
        // From 0xFFFFFFF0 to 0x10 it gives 32 milliseconds.
        const DWORD start = ::GetTickCount();
        // The wait inside wakes after 100 ms at the latest, so the time limit is looked at again
        // even when nothing arrives.
        while (posted.size() < count && ::GetTickCount() - start < TimeLimit(20000)) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_POSTMESSAGE);
            MSG message;
            // The queue is emptied of every waiting kDone message, not just as many as were asked
            // for. The result can therefore be longer than `count`, which is why callers compare
            // the exact size.
            while (::PeekMessageW(&message, window_, kDone, kDone, PM_REMOVE))
                posted.push_back(message);
        }
        return posted;
    }

private:
    HWND window_;
};

// A job's result comes to the window it was given, with the wParam it was given, and is handed over once.
TEST(Job, ResultIsPostedToTheWindowAndTakenOnce) {
    // The window is declared before the job and so destroyed after it: the job is gone before the
    // handle it posts to.
    const JobWindow window;
    Job<int> job;
    // The 7 is the wParam and has nothing to do with the result. The 42 travels by way of the
    // lParam, which TakeResult turns back into a value.
    ASSERT_TRUE(job.Start([](const CancelToken&) { return 42; }, window.Handle(), JobWindow::kDone, 7));
    EXPECT_TRUE(job.Awaited());
    const std::vector<MSG> posted = window.Posted(1);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].hwnd, window.Handle());
    EXPECT_EQ(posted[0].wParam, 7u);
    EXPECT_EQ(job.TakeResult(posted[0].lParam), std::optional<int>(42));
    EXPECT_FALSE(job.Awaited());
    // The same lParam a second time gives nothing, so a message handled twice cannot deliver the
    // result twice. Having been taken, the result is also no longer awaited.
    EXPECT_EQ(job.TakeResult(posted[0].lParam), std::nullopt);
}

// Work started again before the first has ended, or cancelled, still posts; the window has only the
// latest work's result, never the older one.
TEST(Job, StartedAgainOrCancelledTheOlderAnswerNeverComes) {
    const struct {
        const char* what;
        bool startedAgain;
        // The results the window should get, in order. The older work returns 1, which stands in
        // neither list.
        std::vector<int> taken;
    } cases[] = {
        {"started again", true, {2}},
        {"cancelled", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const JobWindow window;
        Job<int> job;
        // The first ends only once it is cancelled: after the second has started.
        ASSERT_TRUE(job.Start(
            [](const CancelToken& cancel) {
                ::WaitForSingleObject(cancel.Event(), INFINITE);
                return 1;
            },
            window.Handle(), JobWindow::kDone));
        if (c.startedAgain)
            ASSERT_TRUE(job.Start([](const CancelToken&) { return 2; }, window.Handle(), JobWindow::kDone));
        else
            job.Cancel();
        // After a second start two messages are due, one from each work. Waiting for both matters:
        // had the test stopped at the first, an old answer arriving late would go unseen.
        const std::vector<MSG> posted = window.Posted(c.startedAgain ? 2 : 1);
        ASSERT_EQ(posted.size(), c.startedAgain ? 2u : 1u);
        std::vector<int> taken;
        // Every message is offered to the job, whichever came first. TakeResult has to know the
        // outdated one by its lParam and answer with nothing.
        for (const MSG& message : posted)
            if (const std::optional<int> result = job.TakeResult(message.lParam))
                taken.push_back(*result);
        EXPECT_EQ(taken, c.taken);
        EXPECT_FALSE(job.Awaited());
    }
}

// The work sees its cancel however it looks: polling the token, or waiting on its event.
TEST(Job, CancelIsSeenByPollingAndByTheEvent) {
    const struct {
        const char* what;
        void (*work)(const CancelToken&);
    } cases[] = {
        {"polling", [](const CancelToken& cancel) {
             while (!cancel.Cancelled())
                 ::Sleep(1);
         }},
        {"waiting on the event", [](const CancelToken& cancel) { ::WaitForSingleObject(cancel.Event(), INFINITE); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The event is shared with the work, which holds a reference of its own. If a failed check
        // ends the test early, the handle stays open for as long as the work may still set it.
        const auto started = std::make_shared<UniqueKernelHandle>(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        Job<bool> job;
        ASSERT_TRUE(job.Start([started, work = c.work](const CancelToken& cancel) {
            ::SetEvent(started->Get());
            work(cancel);
            return cancel.Cancelled();
        }));
        // Without this wait the checks below could pass before the work had begun, and the cancel
        // might then come before the work ever looked for it.
        ASSERT_EQ(::WaitForSingleObject(started->Get(), TimeLimit(20000)), WAIT_OBJECT_0);
        EXPECT_FALSE(job.Token().Cancelled());
        // A wait of 0 asks without waiting. The work must still be running here, because both ways
        // of looking end on nothing but the cancel.
        EXPECT_FALSE(job.Wait(0));
        job.Cancel();
        // The job's own token shows the cancel at once, while the work may need a moment to see
        // it. That is why the next check gets a time limit.
        EXPECT_TRUE(job.Token().Cancelled());
        EXPECT_TRUE(job.Wait(TimeLimit(20000))) << "the work did not see its cancel";
    }
}

// A job that goes cancels its work and waits for it, as long as its patience lasts: work that ends on
// the cancel has ended when the job is gone; work stuck past it is left behind, still running, and
// later ends on its own, writing only into what it holds.
TEST(Job, GoingWaitsForItsWorkWithinItsPatience) {
    // This is held by a shared_ptr in the test and by another in the work. Work that is left
    // behind goes on using both members after its job is gone.
    struct Shared {
        UniqueKernelHandle release{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
        // It is written on the work's thread and read on the test's, which is why it is atomic.
        std::atomic<bool> ended{false};
    };
    const struct {
        const char* what;
        bool stuck; // deaf to the cancel until released
        // Milliseconds that the job's destructor waits for the work. INFINITE goes with the work
        // that obeys the cancel, as waiting without a limit for the stuck one would never end.
        DWORD patience;
    } cases[] = {
        {"ends on the cancel", false, INFINITE},
        {"stuck", true, 100},
        {"stuck, no patience", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto shared = std::make_shared<Shared>();
        {
            // The block around the job is the point of the test: at its end the destructor cancels
            // and waits. What comes after the block sees the state that the destructor left.
            Job<int> job(c.patience);
            ASSERT_TRUE(job.Start([shared, stuck = c.stuck](const CancelToken& cancel) {
                ::WaitForSingleObject(stuck ? shared->release.Get() : cancel.Event(), INFINITE);
                shared->ended = true;
                return 0;
            }));
        }
        // This does not depend on timing. Obedient work has ended, because the job waited without
        // a limit. Stuck work cannot have ended, because its release event is set in the next
        // line.
        EXPECT_EQ(shared->ended.load(), !c.stuck);
        ::SetEvent(shared->release.Get());
        // Waiting here also keeps a stuck work of one case from running on into the next.
        EXPECT_TRUE(WaitUntil([&] { return shared->ended.load(); }));
    }
}

// A second holder of the install lock waits until the first lets go, or until it is cancelled, or gives
// up once the first has held it longer than it will wait.
TEST(InstallLock, OneHolderAtATime) {
    // This is what the other thread does with the lock. With None it takes no lock but still
    // signals `held`, so the steps below are the same for every case.
    enum class Other { None, LetsGo, Cancelled, HoldsOn };
    const struct {
        const char* what;
        Other other;
        LockResult result;
    } cases[] = {
        {"free", Other::None, LockResult::Taken},
        {"held, then let go", Other::LetsGo, LockResult::Taken},
        {"cancelled while waiting", Other::Cancelled, LockResult::Cancelled},
        {"held past the wait", Other::HoldsOn, LockResult::HeldTooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All three events are of the manual-reset kind: once set they stay set, so it does not
        // matter whether the waiting side gets there before or after.
        const UniqueKernelHandle held(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        const UniqueKernelHandle letGo(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        const UniqueKernelHandle cancel(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        // The holder is a thread of its own, so that two owners compete for the lock. Its
        // InstallLock is destroyed when the thread's function ends, which letGo brings about, and
        // that is the letting go.
        std::thread other([&] {
            InstallLock lock;
            if (c.other != Other::None) {
                EXPECT_EQ(lock.Take(nullptr, nullptr), LockResult::Taken);
            }
            ::SetEvent(held.Get());
            ::WaitForSingleObject(letGo.Get(), TimeLimit(60000));
        });
        ::WaitForSingleObject(held.Get(), TimeLimit(20000));
        int waits = 0;
        // Take calls this when it finds the lock held, and the lock is let go or cancelled from
        // inside the call. The second taker is then surely in its wait when that happens, with no
        // sleep to guess the moment. For HoldsOn nothing is set, and the 200 ms run out.
        const auto waiting = [&] {
            ++waits;
            if (c.other == Other::LetsGo)
                ::SetEvent(letGo.Get());
            if (c.other == Other::Cancelled)
                ::SetEvent(cancel.Get());
        };
        {
            // The lock is let go at the end of this block, before the other thread is told to
            // finish.
            InstallLock lock;
            EXPECT_EQ(lock.Take(cancel.Get(), waiting, c.other == Other::HoldsOn ? 200 : INFINITE), c.result);
        }
        // The callback comes once for a whole wait, not once for each look at the lock, and not at
        // all when the lock is free.
        EXPECT_EQ(waits, c.other == Other::None ? 0 : 1);
        ::SetEvent(letGo.Get());
        // The other thread uses the events and the case by reference, so it has to end before they
        // go out of scope.
        other.join();
    }
}

// A lock someone made first under a name an install could use, and holds, stops no install: the name
// the program once used, and the one it falls back to where the system has no private namespaces, made
// by a user who is no administrator.
TEST(InstallLock, LocksOfOthersDoNotStopIt) {
    UniqueKernelHandle token;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Receive()));
    // TOKEN_USER is a small structure followed by the SID it points to. A SID takes at most 68
    // bytes, so 256 are enough without asking for the size first.
    BYTE user[256];
    DWORD size = 0;
    ASSERT_TRUE(::GetTokenInformation(token.Get(), TokenUser, user, sizeof(user), &size));
    wchar_t* userSid = nullptr;
    ASSERT_TRUE(::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user)->User.Sid, &userSid));
    // The text was allocated by the system for the caller to free, and this owner does so, also
    // when a later check ends the test.
    const UniqueLocalMemory sidText(userSid);
    // The part after O: names the user as the owner. Without it, an object made by an elevated
    // program may belong to the Administrators group, and would then not look like one made by an
    // ordinary user. The D: part allows everyone full access.
    const std::wstring descriptorText = std::wstring(L"O:") + userSid + L"D:(A;;GA;;;WD)";
    SECURITY_ATTRIBUTES anyone = {sizeof(anyone), nullptr, FALSE};
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptorText.c_str(), SDDL_REVISION_1,
                                                                       &anyone.lpSecurityDescriptor, nullptr));
    const UniqueLocalMemory descriptor(anyone.lpSecurityDescriptor);
    for (const wchar_t* name : {L"Global\\Brisvane.LogonBackground", L"Global\\Brisvane.InstallLock"}) {
        SCOPED_TRACE(Narrow(name));
        // TRUE makes this thread the owner at once. A thread that owns a mutex can take it again
        // without waiting, so the install below runs on a thread of its own, where a shared name
        // would really block.
        const UniqueKernelHandle squatter(::CreateMutexW(&anyone, TRUE, name));
        ASSERT_TRUE(squatter);
        std::thread install([] {
            InstallLock lock;
            int waits = 0;
            // With a lock in the way this would give HeldTooLong after 200 ms instead of hanging.
            // The count of waits shows, too, that Take did not even find it held.
            EXPECT_EQ(lock.Take(nullptr, [&] { ++waits; }, 200), LockResult::Taken);
            EXPECT_EQ(waits, 0);
        });
        // The join comes before the mutex is released, so the name was held for as long as the
        // install tried.
        install.join();
        ::ReleaseMutex(squatter.Get());
    }
}

TEST(Text, AnsiToWideStopsAtTheFirstNul) {
    // The view is given its length of 7, so the zero byte is part of the input and not the end of
    // the literal. The conversion has to stop there by itself.
    EXPECT_EQ(AnsiToWide(std::string_view("abc\0def", 7)), L"abc");
    EXPECT_EQ(AnsiToWide(""), L"");
    // The byte 0xE9 is é in code page 1252, which is U+00E9. In another code page it would be a
    // different character.
    const std::wstring latin = AnsiToWide("caf\xe9"); // the test prefix uses code page 1252
    EXPECT_EQ(latin, L"caf\u00e9");
}

// Registry routines work on a key of the tests' own, removed before and after each test.
class Registry : public ::testing::Test {
protected:
    static constexpr wchar_t kKey[] = L"Software\\Brisvane Tests\\Registry";
    // The parent key is removed, not just kKey, so that tests can rely on the whole path being
    // missing. Deleting a tree that is not there merely fails, and that result is not looked at.
    void SetUp() override { ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Brisvane Tests"); }
    void TearDown() override { ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Brisvane Tests"); }
    // The flag as RegReadBool leaves it, from false.
    static bool ReadFlag(const std::wstring& key, const wchar_t* name) {
        // Starting from false means that false stands both for a stored 0 and for a value that
        // could not be read. Tests that need to tell them apart look at the status of RegReadBool.
        bool value = false;
        RegReadBool(HKEY_LOCAL_MACHINE, key, name, value);
        return value;
    }
};

TEST_F(Registry, MissingKeyOrValueReadsFalseAndCreatesNothing) {
    EXPECT_FALSE(RegValueExists(HKEY_LOCAL_MACHINE, kKey, L"v"));
    EXPECT_FALSE(ReadFlag(kKey, L"v"));
    // The two reads before this one must not have made the key in passing.
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kKey));
    // From here on the key exists and just the value is missing, which is a different way to fail
    // inside the readers.
    SetRawValue(HKEY_LOCAL_MACHINE, kKey, L"other", REG_DWORD, Dword(1));
    EXPECT_FALSE(RegValueExists(HKEY_LOCAL_MACHINE, kKey, L"v"));
    EXPECT_FALSE(ReadFlag(kKey, L"v"));
}

TEST_F(Registry, WritesCreateTheKeyAndStoreDwords) {
    EXPECT_EQ(RegWriteBool(HKEY_LOCAL_MACHINE, kKey, L"flag", true), ERROR_SUCCESS);
    RawValue v = ReadRawValue(HKEY_LOCAL_MACHINE, kKey, L"flag");
    EXPECT_EQ(v.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(v.data, Dword(1));
    RegWriteBool(HKEY_LOCAL_MACHINE, kKey, L"flag", false);
    EXPECT_EQ(ReadRawValue(HKEY_LOCAL_MACHINE, kKey, L"flag").data, Dword(0));
    // A negative number is stored by its bit pattern: -2 becomes 0xFFFFFFFE in a REG_DWORD.
    RegWriteInteger(HKEY_LOCAL_MACHINE, kKey, L"number", -2);
    v = ReadRawValue(HKEY_LOCAL_MACHINE, kKey, L"number");
    EXPECT_EQ(v.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(v.data, Dword(0xFFFFFFFE));
}

TEST_F(Registry, WriteToAKeyThatCanBeNeitherOpenedNorCreatedSaysSo) {
    // While this object lives, keys under the given one can be neither opened nor made. The error
    // expected below is the one the registry gives for an ordinary key under a volatile parent.
    const UnopenableKeysBelow unopenable(HKEY_LOCAL_MACHINE, L"Software\\Brisvane Tests");
    EXPECT_EQ(RegWriteBool(HKEY_LOCAL_MACHINE, kKey, L"flag", true), ERROR_CHILD_MUST_BE_VOLATILE);
    EXPECT_EQ(RegWriteInteger(HKEY_LOCAL_MACHINE, kKey, L"number", 7), ERROR_CHILD_MUST_BE_VOLATILE);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kKey));
}

TEST_F(Registry, KeyPathsWithAndWithoutOuterDelimitersMeanTheSameKey) {
    // One value is written through each form of the path, and both are then looked up under kKey.
    // A form that was taken literally would leave its value somewhere else.
    RegWriteBool(HKEY_LOCAL_MACHINE, L"\\Software\\Brisvane Tests\\Registry\\", L"a", true);
    RegWriteBool(HKEY_LOCAL_MACHINE, L"Software\\Brisvane Tests\\Registry", L"b", true);
    EXPECT_TRUE(ReadRawValue(HKEY_LOCAL_MACHINE, kKey, L"a").exists);
    EXPECT_TRUE(ReadRawValue(HKEY_LOCAL_MACHINE, kKey, L"b").exists);
    for (const wchar_t* form : {L"\\Software\\Brisvane Tests\\Registry\\", L"Software\\Brisvane Tests\\Registry"}) {
        EXPECT_TRUE(RegValueExists(HKEY_LOCAL_MACHINE, form, L"a")) << Narrow(form);
        EXPECT_TRUE(ReadFlag(form, L"b")) << Narrow(form);
    }
}

TEST_F(Registry, ReadBoolIsTrueForAnyNonzeroNumber) {
    // Any bit counts, so 7 and 0xFFFFFFFF are as true as 1. The status is checked beside the
    // value, because a false flag alone could also mean that nothing was read.
    const struct {
        DWORD stored;
        bool expected;
    } cases[] = {{0, false}, {1, true}, {7, true}, {0xFFFFFFFF, true}};
    for (const auto& c : cases) {
        SetRawValue(HKEY_LOCAL_MACHINE, kKey, L"v", REG_DWORD, Dword(c.stored));
        EXPECT_TRUE(RegValueExists(HKEY_LOCAL_MACHINE, kKey, L"v"));
        bool value = false;
        const LSTATUS read = RegReadBool(HKEY_LOCAL_MACHINE, kKey, L"v", value);
        EXPECT_EQ(value, c.expected) << c.stored;
        EXPECT_EQ(read, ERROR_SUCCESS) << c.stored;
    }
}

TEST_F(Registry, ReadingAValueOfAnotherShapeGivesTheAccessorsText) {
    // The size decides which text comes. Data of up to four bytes fits into the number being read,
    // so the read works and the type is what is wrong. Data of 6 or 8 bytes does not fit, so the
    // read itself fails, even for the 8-byte number.
    const struct {
        const char* what;
        DWORD type;
        std::string data;
        const wchar_t* message;
    } cases[] = {
        {"one-character text (4 bytes)", REG_SZ, std::string("x\0\0\0", 4), L"Invalid data type for 'v'"},
        {"two-byte binary", REG_BINARY, "ab", L"Invalid data type for 'v'"},
        {"longer text", REG_SZ, std::string("x\0y\0\0\0", 6), L"Failed to get data for 'v'"},
        {"8-byte number", REG_QWORD, std::string(8, '\1'), L"Failed to get data for 'v'"},
    };
    for (const auto& c : cases) {
        SetRawValue(HKEY_LOCAL_MACHINE, kKey, L"v", c.type, c.data);
        bool value = false;
        const LSTATUS read = RegReadBool(HKEY_LOCAL_MACHINE, kKey, L"v", value);
        // The status alone does not name the value, so UnreadValue is given the name to put into
        // the sentence.
        EXPECT_EQ(UnreadValue(read, L"v").text, c.message) << c.what;
        EXPECT_FALSE(value) << c.what;
    }
}

TEST_F(Registry, RefusedWriteGivesTheAccessorsText) {
    // A key opened without the right to set values refuses the write.
    SetRawValue(HKEY_LOCAL_MACHINE, kKey, L"v", REG_DWORD, Dword(1));
    RegistryKey key;
    // KEY_READ does not include the right to set values. The key opens without trouble, and the
    // failure comes at the write, which is the step under test.
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kKey, KEY_READ), ERROR_SUCCESS);
    const UserMessage write = WriteDword(key, L"OEMBackground", 1);
    EXPECT_EQ(write.outcome, Outcome::RegistryError);
    EXPECT_EQ(write.text, L"Failed to set data for 'OEMBackground'");
    EXPECT_EQ(ReadRawValue(HKEY_LOCAL_MACHINE, kKey, L"v").data, Dword(1));
}

// The flag's status says why it was not read, and leaves the flag as it was, whichever it was.
TEST_F(Registry, AFlagNotReadGivesTheStatusAndStaysAsItWas) {
    const struct {
        const char* what;
        // REG_NONE serves as a mark in this table and is not written to the registry.
        DWORD type; // REG_NONE: no value
        std::string data;
        LSTATUS status;
    } cases[] = {
        {"no value", REG_NONE, "", ERROR_FILE_NOT_FOUND},
        {"one-character text (4 bytes)", REG_SZ, std::string("x\0\0\0", 4), ERROR_UNSUPPORTED_TYPE},
        {"two-byte binary", REG_BINARY, "ab", ERROR_UNSUPPORTED_TYPE},
        {"8-byte number", REG_QWORD, std::string(8, '\1'), ERROR_MORE_DATA},
    };
    for (const auto& c : cases) {
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey);
        // Another value is written so that the key itself exists and just "v" is missing. The key
        // that does not exist at all is tried after the loop, and gives the same status.
        if (c.type == REG_NONE)
            SetRawValue(HKEY_LOCAL_MACHINE, kKey, L"other", REG_DWORD, Dword(1));
        else
            SetRawValue(HKEY_LOCAL_MACHINE, kKey, L"v", c.type, c.data);
        // Both starting values are needed: a reader that set the flag to false on failure would
        // pass with false, and one that set it to true would pass with true.
        for (const bool before : {false, true}) {
            bool value = before;
            EXPECT_EQ(RegReadBool(HKEY_LOCAL_MACHINE, kKey, L"v", value), c.status) << c.what;
            EXPECT_EQ(value, before) << c.what;
        }
    }
    bool value = true;
    EXPECT_EQ(RegReadBool(HKEY_LOCAL_MACHINE, L"Software\\Brisvane Tests\\None", L"v", value), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(value);
}

// A step's write of one number says nothing when done, its own sentence when the key can be neither
// opened nor created, and the registry's text when the value is refused.
TEST_F(Registry, StoredNumbersTellWhatBecameOfThem) {
    // This is the sentence that StoreDword hands back when the key cannot be had. Its outcome is
    // Done, so in that case the text alone tells that nothing was stored.
    const UserMessage noKey = Warn(L"no key", Outcome::Done);
    enum class Machine { AsItIs, UnopenableKey };
    const struct {
        const char* what;
        Machine machine;
        std::wstring name;
        std::wstring text;
        Outcome outcome;
    } cases[] = {
        {"stored", Machine::AsItIs, L"n", L"", Outcome::Done},
        {"no key", Machine::UnopenableKey, L"n", L"no key", Outcome::Done},
        // The registry takes no value name longer than 16383 characters.
        {"refused", Machine::AsItIs, std::wstring(20000, L'n'),
         L"Failed to set data for '" + std::wstring(20000, L'n') + L"'", Outcome::RegistryError},
    };
    for (const auto& c : cases) {
        // It is optional so that one case can have it and the others not. It is reset before the
        // value is read back, so that the reading is not hindered by the keys being closed off.
        std::optional<UnopenableKeysBelow> unopenable;
        if (c.machine == Machine::UnopenableKey)
            unopenable.emplace(HKEY_LOCAL_MACHINE, L"Software\\Brisvane Tests");
        const UserMessage stored = StoreDword(HKEY_LOCAL_MACHINE, kKey, c.name, 5, 0, noKey);
        EXPECT_EQ(stored.text, c.text) << c.what;
        EXPECT_EQ(stored.outcome, c.outcome) << c.what;
        unopenable.reset();
        const RawValue v = ReadRawValue(HKEY_LOCAL_MACHINE, kKey, c.name.c_str());
        // An empty text has to mean that the value is there, and any text that it is not.
        EXPECT_EQ(v.exists, c.text.empty()) << c.what;
        if (c.text.empty()) {
            EXPECT_EQ(v.data, Dword(5)) << c.what;
        }
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Brisvane Tests");
    }
}


// The journal, against the real registry and files: each kind of change it makes is there while it
// lives, kept when it is committed, and otherwise taken back, leaving the machine as it was.
class JournalOfChanges : public ::testing::Test {
protected:
    static constexpr wchar_t kTests[] = L"Software\\Brisvane Tests";
    static constexpr wchar_t kKey[] = L"Software\\Brisvane Tests\\Journal";
    // Made does not exist at the start, and Deeper lies inside it. Creating Deeper therefore makes
    // two keys, and taking it back has to remove both.
    static constexpr wchar_t kMade[] = L"Software\\Brisvane Tests\\Journal\\Made";
    static constexpr wchar_t kDeeper[] = L"Software\\Brisvane Tests\\Journal\\Made\\Deeper";
    static constexpr wchar_t kEmpty[] = L"Software\\Brisvane Tests\\Journal\\Empty";
    const RegistryPath key{HKEY_LOCAL_MACHINE, kKey};
    TempFolder folder{L"journal"};

    // The test also calls this between its cases, so it has to build the full starting state from
    // whatever the last case left: the keys from nothing, placed.jpg gone, and both pictures
    // written anew.
    void SetUp() override {
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kTests);
        // The two values have types other than the ones the changes write, so a value put back
        // with the right bytes but the wrong type is noticed.
        SetRawValue(HKEY_LOCAL_MACHINE, kKey, L"binary", REG_BINARY, "ab");
        SetRawValue(HKEY_LOCAL_MACHINE, kKey, L"number", REG_QWORD, std::string(8, '\3'));
        UniqueKey empty;
        ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kEmpty, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, empty.Receive(), nullptr);
        ::DeleteFileW((folder.Path() + L"placed.jpg").c_str());
        WriteBytes(folder.Path() + L"old.jpg", "old picture");
        WriteBytes(folder.Path() + L"source.jpg", "new picture");
    }
    void TearDown() override { ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kTests); }

    // A value is shown as its type number, a colon and its raw bytes: the binary one of SetUp
    // reads "3:ab". Type and contents are thus compared in one text.
    static std::string Value(const wchar_t* path, const wchar_t* name) {
        const RawValue value = ReadRawValue(HKEY_LOCAL_MACHINE, path, name);
        return value.exists ? std::to_string(value.type) + ":" + value.data : "(none)";
    }
    static std::string Key(const wchar_t* path) { return KeyExists(HKEY_LOCAL_MACHINE, path) ? "key" : "(none)"; }
    // Everything the changes may touch: the values and keys, and every file in the folder with its bytes.
    std::string Machine() const {
        std::string machine;
        for (const wchar_t* name : {L"binary", L"number", L"text"})
            machine += Narrow(name) + "=" + Value(kKey, name) + "; ";
        machine += "Made=" + Key(kMade) + "; Deeper\\v=" + Value(kDeeper, L"v") + "; Empty=" + Key(kEmpty) + "; ";
        WIN32_FIND_DATAW found;
        // The search handle closes itself. If the search fails, the loop below is not entered, and
        // the files are simply absent from the text.
        UniqueFind find(::FindFirstFileW((folder.Path() + L"*").c_str(), &found));
        // Files are listed in the order the file system gives them, which on NTFS is by name. The
        // fixed text in ACommittedSwapLeavesNothingAside counts on old.jpg coming before
        // source.jpg.
        for (bool more = static_cast<bool>(find); more; more = ::FindNextFileW(find.Get(), &found))
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                machine += Narrow(found.cFileName) + "=" + ReadBytes(folder.Path() + found.cFileName) + "; ";
        return machine;
    }
    std::string File(const wchar_t* name) const {
        const std::wstring path = folder.Path() + name;
        return FileExists(path) ? ReadBytes(path) : "(none)";
    }

    struct Case {
        const char* what;
        // The journal is handed in, not kept, so the same change can run in a journal of its own
        // or together with all the others.
        std::function<bool(Journal&)> change; // false when a call failed
        std::function<std::string()> probe;
        std::string changed; // what the probe reads once the change is made
    };
    std::vector<Case> Cases() {
        const std::wstring source = folder.Path() + L"source.jpg", old = folder.Path() + L"old.jpg",
                           placed = folder.Path() + L"placed.jpg";
        // The number before the colon in the expected texts is the registry type: 1 is REG_SZ, 4
        // is REG_DWORD and 11 is REG_QWORD. The 5 in the QWORD is spelled out as its eight bytes,
        // the lowest first.
        return {
            {"a value replaced by one of another type",
             [this](Journal& j) { return j.SetDword(key, L"binary", 7) == ERROR_SUCCESS; },
             [] { return Value(kKey, L"binary"); }, "4:" + Dword(7)},
            {"a value changed twice", [this](Journal& j) {
                 // Two changes of one value are recorded. Taking them back has to end at the
                 // binary "ab" of SetUp, not at the 7 in between.
                 return j.SetDword(key, L"binary", 7) == ERROR_SUCCESS && j.SetDword(key, L"binary", 9) == ERROR_SUCCESS;
             },
             [] { return Value(kKey, L"binary"); }, "4:" + Dword(9)},
            {"a value created", [this](Journal& j) { return j.SetString(key, L"text", L"new") == ERROR_SUCCESS; },
             [] { return Value(kKey, L"text"); }, "1:" + TextData(L"new")},
            {"a value deleted", [this](Journal& j) { return j.DeleteValue(key, L"number") == ERROR_SUCCESS; },
             [] { return Value(kKey, L"number"); }, "(none)"},
            {"a key created with its parent, and a value in it", [](Journal& j) {
                 const RegistryPath deeper{HKEY_LOCAL_MACHINE, kDeeper};
                 // The value goes into a key that the same journal has just made, so the way back
                 // has to deal with the value and the key in the right order.
                 return j.CreateKey(deeper) == ERROR_SUCCESS && j.SetQword(deeper, L"v", 5) == ERROR_SUCCESS;
             },
             [] { return Key(kMade) + " " + Value(kDeeper, L"v"); }, "key 11:" + std::string("\5\0\0\0\0\0\0\0", 8)},
            {"an empty key deleted",
             [](Journal& j) { return j.DeleteEmptyKey({HKEY_LOCAL_MACHINE, kEmpty}) == ERROR_SUCCESS; },
             [] { return Key(kEmpty); }, "(none)"},
            {"a file placed", [source, placed](Journal& j) { return j.CopyNew(source, placed); },
             [this] { return File(L"placed.jpg"); }, "new picture"},
            {"a file put in place of another",
             [source, old](Journal& j) { return SwapFiles(j, {{source, old}}, {}, L"Run.1"); },
             [this] { return File(L"old.jpg"); }, "new picture"},
        };
    }
};

TEST_F(JournalOfChanges, EachChangeIsKeptWhenCommittedAndOtherwiseTakenBack) {
    for (const bool commit : {false, true}) {
        for (const Case& c : Cases()) {
            SCOPED_TRACE(std::string(c.what) + (commit ? ", committed" : ", not committed"));
            // The case before may have been committed, and its change is then still on the
            // machine.
            SetUp();
            const std::string before = Machine(), probedBefore = c.probe();
            {
                // The journal's destructor, at the end of this block, takes back what was not
                // committed. The probe inside the block shows that a change is made at once and
                // does not wait for Commit.
                Journal journal;
                ASSERT_TRUE(c.change(journal));
                EXPECT_EQ(c.probe(), c.changed);
                if (commit)
                    journal.Commit();
            }
            EXPECT_EQ(c.probe(), commit ? c.changed : probedBefore);
            // The probe looks at one place. Comparing the whole machine also finds what a change
            // may leave elsewhere, such as a parent key or a file set aside.
            if (!commit) {
                EXPECT_EQ(Machine(), before);
            }
        }
    }
}

// Every change at once, the last refused (a key under a volatile one): the others are taken back too,
// the latest first, so that a key made goes once the value in it has.
TEST_F(JournalOfChanges, AFailureTakesBackAllThatWentBefore) {
    const std::string before = Machine();
    // The volatile key lies beside the Journal key, not in it, so Machine does not list it and the
    // two texts can be compared.
    const UnopenableKeysBelow unopenable(HKEY_LOCAL_MACHINE, L"Software\\Brisvane Tests\\Volatile");
    {
        Journal journal;
        // The changes share one journal and build on each other. The value "binary" alone is set
        // three times, to 7, 7 and 9, and has to come back as its first bytes.
        for (const Case& c : Cases())
            ASSERT_TRUE(c.change(journal)) << c.what;
        // This makes sure that there was something to take back. Without it the last comparison
        // would also pass if the changes had done nothing.
        EXPECT_NE(Machine(), before);
        EXPECT_NE(journal.CreateKey({HKEY_LOCAL_MACHINE, L"Software\\Brisvane Tests\\Volatile\\Child"}),
                  ERROR_SUCCESS);
    }
    EXPECT_EQ(Machine(), before);
}

// Committed, a file set aside on the way goes and the changes stay after the journal.
TEST_F(JournalOfChanges, ACommittedSwapLeavesNothingAside) {
    {
        Journal journal;
        // SetUp has deleted placed.jpg, so the list in the third argument names a file that does
        // not exist. That must not make the swap fail.
        ASSERT_TRUE(SwapFiles(journal, {{folder.Path() + L"source.jpg", folder.Path() + L"old.jpg"}},
                              {folder.Path() + L"placed.jpg"}, L"Run.2"));
        journal.Commit();
    }
    // The expected text is written out in full, so a leftover file in the folder would show as an
    // extra entry. The source is still there with its bytes: the swap copies it and does not move
    // it.
    EXPECT_EQ(Machine(), "binary=" + Value(kKey, L"binary") + "; number=" + Value(kKey, L"number") +
                             "; text=(none); Made=(none); Deeper\\v=(none); Empty=key; old.jpg=new picture; "
                             "source.jpg=new picture; ");
}

// What the system does not tell, said in the test's output.
void Note(const std::string& text) { std::cout << "Not told by this system: " << text << ".\n"; }

// The event log: each kind of event lands with its text. Where the log keeps nothing (Wine), the entry
// EventLog.WineTracesEachKindWithItsText reads them from Wine's trace of the calls instead.
struct LoggedEvent {
    WORD type = 0;
    DWORD id = 0;
    std::wstring text;
};

// The events of Brisvane among the Application log's latest, and how many records the log keeps.
std::vector<LoggedEvent> LatestEvents(DWORD& kept) {
    std::vector<LoggedEvent> events;
    // It is set before anything can fail, so a log that cannot be opened looks to the caller like
    // one that keeps nothing.
    kept = 0;
    const UniqueEventLog log(::OpenEventLogW(nullptr, L"Application"));
    if (!log || !::GetNumberOfEventLogRecords(log.Get(), &kept))
        return events;
    // One read of 256 KiB, the newest records first, is enough, because the events looked for were
    // written a moment before.
    std::vector<BYTE> buffer(0x40000);
    DWORD read = 0, needed = 0;
    if (!::ReadEventLogW(log.Get(), EVENTLOG_SEQUENTIAL_READ | EVENTLOG_BACKWARDS_READ, 0, buffer.data(),
                         static_cast<DWORD>(buffer.size()), &read, &needed))
        return events;
    // The records lie one after the other, each with its own length. The condition makes sure that
    // a whole fixed header lies within the bytes read before it is used.
    for (DWORD at = 0; at + sizeof(EVENTLOGRECORD) <= read;) {
        const auto* record = reinterpret_cast<const EVENTLOGRECORD*>(buffer.data() + at);
        // A length of zero would keep the loop at the same record for ever.
        if (record->Length == 0)
            break;
        // The source's name follows the fixed header directly, and the first text lies at
        // StringOffset, counted from the start of the record. A record without texts is skipped,
        // as there would be nothing at that offset.
        if (std::wstring(reinterpret_cast<const wchar_t*>(record + 1)) == EventSourceName && record->NumStrings > 0)
            events.push_back({record->EventType, record->EventID,
                              reinterpret_cast<const wchar_t*>(buffer.data() + at + record->StringOffset)});
        at += record->Length;
    }
    return events;
}

TEST(EventLog, EachKindIsWrittenWithItsText) {
    const struct {
        EventKind kind;
        WORD type;
        DWORD id;
    } cases[] = {{EventKind::Information, EVENTLOG_INFORMATION_TYPE, InformationEventId},
                 {EventKind::Warning, EVENTLOG_WARNING_TYPE, WarningEventId},
                 {EventKind::Error, EVENTLOG_ERROR_TYPE, ErrorEventId}};
    // Told apart from the events of earlier runs.
    const auto text = [](WORD type) {
        return L"Brisvane test event of type " + std::to_wstring(type) + L", " +
               std::to_wstring(::GetCurrentProcessId());
    };
    for (const auto& c : cases)
        EXPECT_TRUE(WriteEvent(c.kind, text(c.type))) << c.type;
    DWORD kept = 0;
    const std::vector<LoggedEvent> events = LatestEvents(kept);
    // With no records kept, what is left of the test is that each WriteEvent said it worked.
    if (kept == 0)
        return Note("the events written (the event log keeps none)");
    for (const auto& c : cases) {
        const auto found = std::find_if(events.begin(), events.end(),
                                        [&](const LoggedEvent& e) { return e.text == text(c.type); });
        ASSERT_NE(found, events.end()) << c.type;
        EXPECT_EQ(found->type, c.type);
        EXPECT_EQ(found->id, c.id);
    }
}

TEST(EventLog, SourceRegistrationNamesTheProgramAndTheKinds) {
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, EventSourceKey);
    // Made, made again, then moved elsewhere.
    for (const std::wstring& program : {GetProgramFolder() + L"Brisvane.com", GetProgramFolder() + L"Brisvane.com",
                                       std::wstring(L"%ProgramFiles%\\Brisvane\\Brisvane.com")}) {
        EXPECT_TRUE(RegisterEventLogSource(program)) << Narrow(program);
        const RawValue file = ReadRawValue(HKEY_LOCAL_MACHINE, EventSourceKey, L"EventMessageFile");
        EXPECT_EQ(file.type, static_cast<DWORD>(REG_EXPAND_SZ));
        // The path is stored as it was given. In the third round %ProgramFiles% stays unexpanded
        // in the data, which is what the type REG_EXPAND_SZ is for.
        EXPECT_EQ(file.data, TextData(program));
        const RawValue types = ReadRawValue(HKEY_LOCAL_MACHINE, EventSourceKey, L"TypesSupported");
        EXPECT_EQ(types.type, static_cast<DWORD>(REG_DWORD));
        // The supported kinds are bits: 1 for errors, 2 for warnings and 4 for information,
        // together 7.
        EXPECT_EQ(types.data, Dword(7));
    }
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, EventSourceKey);
}

// The scheduled task, through the Task Scheduler itself. Wine stores a task without its triggers,
// principal and action, and answers E_NOTIMPL when asked for them: the tests say so and check the rest.
UniqueBstr Bstr(const std::wstring& text) { return UniqueBstr(late::SysAllocString(text.c_str())); }

// Not in this SDK's taskschd.h; as documented.
struct SessionStateChangeTrigger : ITrigger {
    // COM finds a method by its place in the table, so the order and number of these declarations
    // are what counts. The ones that no test calls have to stay, or get_StateChange would reach a
    // different method.
    virtual HRESULT STDMETHODCALLTYPE get_Delay(BSTR*) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Delay(BSTR) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_UserId(BSTR*) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_UserId(BSTR) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_StateChange(int*) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_StateChange(int) = 0;
};
constexpr GUID SessionStateChangeTriggerId = {
    0x754DA71B, 0x4385, 0x4475, {0x9D, 0xD9, 0x59, 0x82, 0x94, 0xFA, 0x36, 0x41}};
// The value that get_StateChange gives for the unlocking of a session.
constexpr int SessionUnlock = 8;

class Scheduler {
public:
    Scheduler() {
        if (late::CoCreateInstance(__uuidof(TaskScheduler), nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITaskService),
                                   reinterpret_cast<void**>(service_.Receive())) == S_OK) {
            // Empty variants for the server, user, domain and password mean this computer and the
            // user running the tests.
            const VARIANT local = {};
            connected_ = service_.Get()->Connect(local, local, local, local) == S_OK;
        }
    }
    // Folder and Task use the service without checking it, so this has to be true before either is
    // called.
    bool Connected() const { return connected_; }
    HRESULT Folder(const wchar_t* path, UniqueCom<ITaskFolder>& folder) const {
        return service_.Get()->GetFolder(Bstr(path).Get(), folder.Receive());
    }
    HRESULT Task(const wchar_t* name, UniqueCom<IRegisteredTask>& task) const {
        UniqueCom<ITaskFolder> folder;
        // A failure to get the folder is passed on as it is. Callers can thus tell a missing
        // folder, ERROR_PATH_NOT_FOUND, from a folder without the task, ERROR_FILE_NOT_FOUND.
        const HRESULT hr = Folder(RotationTaskFolder, folder);
        return FAILED(hr) ? hr : folder.Get()->GetTask(Bstr(name).Get(), task.Receive());
    }

private:
    // The order of the members matters. The apartment is entered before the service is created,
    // and left after the service has been released, since members are destroyed in reverse.
    ComApartment com_{COINIT_APARTMENTTHREADED};
    UniqueCom<ITaskService> service_;
    bool connected_ = false;
};

void ExpectTriggers(ITaskDefinition* definition) {
    UniqueCom<ITriggerCollection> triggers;
    ASSERT_EQ(definition->get_Triggers(triggers.Receive()), S_OK);
    LONG count = 0;
    const HRESULT hr = triggers.Get()->get_Count(&count);
    if (hr == E_NOTIMPL)
        return Note("the triggers");
    ASSERT_EQ(hr, S_OK);
    std::vector<TASK_TRIGGER_TYPE2> types;
    // The collection counts from 1, so the last index is `count` itself.
    for (LONG i = 1; i <= count; ++i) {
        UniqueCom<ITrigger> trigger;
        // The starting value is a kind that the task does not have, so it could not pass for an
        // answer.
        TASK_TRIGGER_TYPE2 type = TASK_TRIGGER_EVENT;
        ASSERT_EQ(triggers.Get()->get_Item(i, trigger.Receive()), S_OK);
        ASSERT_EQ(trigger.Get()->get_Type(&type), S_OK);
        types.push_back(type);
        if (type != TASK_TRIGGER_SESSION_STATE_CHANGE)
            continue;
        UniqueCom<SessionStateChangeTrigger> session;
        int change = 0;
        // QueryInterface gives its result through an untyped pointer, so the receiving address is
        // cast. The id passed with it has to be the one that belongs to this interface.
        void** received = reinterpret_cast<void**>(session.Receive());
        ASSERT_EQ(trigger.Get()->QueryInterface(SessionStateChangeTriggerId, received), S_OK);
        EXPECT_TRUE(session.Get()->get_StateChange(&change) == S_OK && change == SessionUnlock) << change;
    }
    // The whole list is compared, so a missing, doubled or additional trigger fails, and so does
    // another order.
    EXPECT_EQ(types, (std::vector{TASK_TRIGGER_BOOT, TASK_TRIGGER_LOGON, TASK_TRIGGER_SESSION_STATE_CHANGE}));
}

void ExpectPrincipal(ITaskDefinition* definition) {
    UniqueCom<IPrincipal> principal;
    ASSERT_EQ(definition->get_Principal(principal.Receive()), S_OK);
    UniqueBstr user;
    HRESULT hr = principal.Get()->get_UserId(user.Receive());
    if (hr == E_NOTIMPL)
        Note("the task's account");
    else
        EXPECT_TRUE(hr == S_OK && user &&
                    (std::wstring(user.Get()) == L"S-1-5-18" || std::wstring(user.Get()) == L"SYSTEM"))
            << std::hex << hr;
    // It starts as the lowest level, so a call that succeeded without writing anything would fail
    // the check below.
    TASK_RUNLEVEL_TYPE level = TASK_RUNLEVEL_LUA;
    hr = principal.Get()->get_RunLevel(&level);
    if (hr == E_NOTIMPL)
        Note("the task's run level");
    else
        EXPECT_TRUE(hr == S_OK && level == TASK_RUNLEVEL_HIGHEST) << std::hex << hr;
}

// The program the system tells, and ReadRotationTask with it.
void ExpectProgram(ITaskDefinition* definition, const RotationTaskState& state, const std::wstring& program) {
    UniqueCom<IActionCollection> actions;
    ASSERT_EQ(definition->get_Actions(actions.Receive()), S_OK);
    UniqueCom<IAction> action;
    // Actions are counted from 1 as well, so this is the first one.
    const HRESULT hr = actions.Get()->get_Item(1, action.Receive());
    if (hr == E_NOTIMPL) {
        Note("the task's program");
        // Where the system does not tell the action, ReadRotationTask cannot know the program
        // either and has to leave it empty.
        EXPECT_EQ(state.program, L"");
        return;
    }
    ASSERT_EQ(hr, S_OK);
    UniqueCom<IExecAction> exec;
    ASSERT_EQ(action.Get()->QueryInterface(__uuidof(IExecAction), reinterpret_cast<void**>(exec.Receive())), S_OK);
    UniqueBstr arguments;
    EXPECT_EQ(exec.Get()->get_Arguments(arguments.Receive()), S_OK);
    // An empty BSTR may be a null pointer, from which a wstring must not be built.
    EXPECT_EQ(std::wstring(arguments ? arguments.Get() : L""), L"/next");
    EXPECT_EQ(state.program, program);
}

class RotationTask : public ::testing::Test {
protected:
    static constexpr wchar_t kOther[] = L"Another task";
    void SetUp() override {
        ASSERT_TRUE(scheduler_.Connected());
        Clean();
    }
    void TearDown() override { Clean(); }
    // The other task goes first, because RemoveRotationTask leaves the folder in place while
    // another task is in it. Cleaning before each test as well deals with what a broken run left
    // behind.
    void Clean() {
        UniqueCom<ITaskFolder> folder;
        if (scheduler_.Folder(RotationTaskFolder, folder) == S_OK)
            folder.Get()->DeleteTask(Bstr(kOther).Get(), 0);
        RemoveRotationTask();
    }
    // The Task Scheduler keeps each task as a file under the system folder, on a path like the
    // task's own. Tests look there to see a task come and go without asking the code under test.
    static std::wstring StoredTask() { return GetSystemDir() + L"Tasks\\Brisvane\\Next logon picture"; }

    Scheduler scheduler_;
    const std::wstring program_ = GetProgramFolder() + L"Brisvane.com";
};

TEST_F(RotationTask, RegistersUpdatesReadsAndRemoves) {
    // The second round meets a task that already exists, and has to replace it with the same plain
    // S_OK.
    for (const char* round : {"registered", "registered again"}) {
        const HRESULT change = RegisterRotationTask(program_);
        EXPECT_TRUE(SUCCEEDED(change)) << round << ": " << Narrow(TaskErrorText(change));
        EXPECT_EQ(change, S_OK) << round;
    }
    UniqueCom<IRegisteredTask> task;
    ASSERT_EQ(scheduler_.Task(RotationTaskName, task), S_OK);
    UniqueBstr path;
    ASSERT_EQ(task.Get()->get_Path(path.Receive()), S_OK);
    EXPECT_EQ(std::wstring(path.Get()), L"\\Brisvane\\Next logon picture");
    EXPECT_TRUE(FileExists(StoredTask()));
    const RotationTaskState state = ReadRotationTask();
    EXPECT_TRUE(state.exists);
    EXPECT_TRUE(state.enabled);
    // The task has just been registered and nothing has started it, so it must not count as having
    // run.
    EXPECT_FALSE(state.ran);
    EXPECT_EQ(state.error, L"");
    UniqueCom<ITaskDefinition> definition;
    ASSERT_EQ(task.Get()->get_Definition(definition.Receive()), S_OK);
    ExpectTriggers(definition.Get());
    ExpectPrincipal(definition.Get());
    ExpectProgram(definition.Get(), state, program_);

    // The pointer is let go before the task is removed, and is empty when it receives again
    // further down.
    task.Reset();
    // Removing what is not there counts as success, so the second round gives S_OK too.
    for (const char* round : {"removed", "removed again"}) {
        const HRESULT change = RemoveRotationTask();
        EXPECT_TRUE(SUCCEEDED(change)) << round << ": " << Narrow(TaskErrorText(change));
        EXPECT_EQ(change, S_OK) << round;
    }
    // The path, not the file, is what is missing: the folder went together with its last task.
    EXPECT_EQ(scheduler_.Task(RotationTaskName, task), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(FileExists(StoredTask()));
    EXPECT_FALSE(DirectoryExists(GetSystemDir() + L"Tasks\\Brisvane"));
    const RotationTaskState gone = ReadRotationTask();
    EXPECT_FALSE(gone.exists);
    // That there is no task is an ordinary answer of ReadRotationTask and not an error.
    EXPECT_EQ(gone.error, L"");
}

TEST_F(RotationTask, RemovalLeavesTheFolderWhileItHoldsAnotherTask) {
    ASSERT_TRUE(SUCCEEDED(RegisterRotationTask(program_)));
    UniqueCom<ITaskFolder> folder;
    ASSERT_EQ(scheduler_.Folder(RotationTaskFolder, folder), S_OK);
    VARIANT user = {};
    // The BSTR is owned here and the variant merely borrows its pointer, so this has to outlive
    // the call, and the variant is not cleared.
    const UniqueBstr system = Bstr(L"S-1-5-18");
    user.vt = VT_BSTR;
    user.bstrVal = system.Get();
    const VARIANT none = {};
    UniqueCom<IRegisteredTask> other;
    // The other task uses the same XML under another name. What RemoveRotationTask has to go by is
    // therefore the name, not the contents.
    ASSERT_EQ(folder.Get()->RegisterTask(Bstr(kOther).Get(), Bstr(RotationTaskXml(program_)).Get(), TASK_CREATE, user,
                                         none, TASK_LOGON_SERVICE_ACCOUNT, none, other.Receive()),
              S_OK);
    EXPECT_TRUE(SUCCEEDED(RemoveRotationTask()));
    UniqueCom<IRegisteredTask> task;
    // This time it is the file that is not found, which shows that the folder is still there.
    EXPECT_EQ(scheduler_.Task(RotationTaskName, task), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(scheduler_.Task(kOther, task), S_OK);
    EXPECT_TRUE(ReadRotationTask().error.empty());
}

// The task's XML, read as XML: the parts that make it run at the right times, as the right account,
// with the program, whatever characters the program's path holds.
constexpr GUID DomDocument60 = {0x88D96A05, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}};
constexpr GUID XmlDomDocument2 = {0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// The texts, or with `names` the element names, of the nodes the path selects.
std::vector<std::wstring> Select(IXMLDOMDocument2* document, const wchar_t* path, bool names = false) {
    std::vector<std::wstring> found;
    UniqueCom<IXMLDOMNodeList> nodes;
    // A path that cannot be evaluated gives a marker text. An empty list would look like "no such
    // node", which one of the cases expects.
    if (document->selectNodes(Bstr(path).Get(), nodes.Receive()) != S_OK)
        return {L"(not selected)"};
    // At the end of the list nextNode does not answer S_OK, and the loop stops. The pointer
    // receives a new node in each round.
    for (UniqueCom<IXMLDOMNode> node; nodes.Get()->nextNode(node.Receive()) == S_OK && node;) {
        UniqueBstr text;
        // S_OK is 0, so any other answer, S_FALSE included, counts as no text.
        if (names ? node.Get()->get_baseName(text.Receive()) : node.Get()->get_text(text.Receive()))
            return {L"(no text)"};
        found.emplace_back(text ? text.Get() : L"");
    }
    return found;
}

TEST(RotationTaskXml, NamesTheTriggersTheAccountAndTheEscapedProgram) {
    // The path holds an ampersand, angle brackets and apostrophes, which mean something in XML,
    // and letters outside ASCII. It has to come back unchanged from the Command element below.
    const std::wstring program = L"C:\\R&D <tools> 'x'\\Bilder f\u00fcr \u65e5\u672c\\Brisvane.com";
    // It is declared before the document, so that the document is released while COM is still
    // running.
    const ComApartment com(COINIT_APARTMENTTHREADED);
    UniqueCom<IXMLDOMDocument2> document;
    ASSERT_EQ(late::CoCreateInstance(DomDocument60, nullptr, CLSCTX_INPROC_SERVER, XmlDomDocument2,
                                     reinterpret_cast<void**>(document.Receive())),
              S_OK);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_EQ(document.Get()->loadXML(Bstr(RotationTaskXml(program)).Get(), &loaded), S_OK);
    // The XML was well formed if this is true; loadXML also reports a failure to parse through
    // this flag.
    ASSERT_EQ(loaded, VARIANT_TRUE);
    VARIANT prefixes = {};
    // The task's elements are in a default namespace, and a plain name in a selection would not
    // match them. The prefix t is bound to that namespace for the paths below. The string is held
    // here because the variant just points to it.
    const UniqueBstr task = Bstr(L"xmlns:t='http://schemas.microsoft.com/windows/2004/02/mit/task'");
    prefixes.vt = VT_BSTR;
    prefixes.bstrVal = task.Get();
    ASSERT_EQ(document.Get()->setProperty(Bstr(L"SelectionNamespaces").Get(), prefixes), S_OK);
    // The element names are compared in the order of the document, so this also shows that there
    // are three triggers and no fourth.
    EXPECT_EQ(Select(document.Get(), L"/t:Task/t:Triggers/*", true),
              (std::vector<std::wstring>{L"BootTrigger", L"LogonTrigger", L"SessionStateChangeTrigger"}));
    EXPECT_EQ(Select(document.Get(), L"/t:Task/t:Actions/*", true), std::vector<std::wstring>{L"Exec"});
    // Each text stands for one selected node, so "true" three times means once for each trigger.
    // The empty list for UserId says that no trigger is tied to one user. PT10M is a duration of
    // ten minutes.
    const struct {
        const wchar_t* path;
        std::vector<std::wstring> texts;
    } cases[] = {
        {L"/t:Task/@version", {L"1.2"}},
        {L"/t:Task/t:Triggers/*/t:Enabled", {L"true", L"true", L"true"}},
        {L"/t:Task/t:Triggers/*/t:UserId", {}},
        {L"/t:Task/t:Triggers/t:SessionStateChangeTrigger/t:StateChange", {L"SessionUnlock"}},
        {L"/t:Task/t:Principals/t:Principal/t:UserId", {L"S-1-5-18"}},
        {L"/t:Task/t:Principals/t:Principal/t:RunLevel", {L"HighestAvailable"}},
        {L"/t:Task/t:Settings/t:MultipleInstancesPolicy", {L"IgnoreNew"}},
        {L"/t:Task/t:Settings/t:DisallowStartIfOnBatteries", {L"false"}},
        {L"/t:Task/t:Settings/t:StopIfGoingOnBatteries", {L"false"}},
        {L"/t:Task/t:Settings/t:StartWhenAvailable", {L"true"}},
        {L"/t:Task/t:Settings/t:RunOnlyIfNetworkAvailable", {L"false"}},
        {L"/t:Task/t:Settings/t:ExecutionTimeLimit", {L"PT10M"}},
        {L"/t:Task/t:Actions/t:Exec/t:Command", {program}},
        {L"/t:Task/t:Actions/t:Exec/t:Arguments", {L"/next"}},
        {L"/t:Task/t:RegistrationInfo/t:Author", {L"Brisvane"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Select(document.Get(), c.path), c.texts) << Narrow(c.path);
    // The description has to name the command that turns the rotation off, for someone who comes
    // across the task in the Task Scheduler.
    EXPECT_NE(Select(document.Get(), L"/t:Task/t:RegistrationInfo/t:Description")[0].find(L"Brisvane /rotate off"),
              std::wstring::npos);
}

} // namespace
