// Folder, file, text, screen and registry helpers, against the real file system and registry.
#include "common/Registry.h"
#include "common/Screen.h"
#include "common/uFunctions.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <shlobj.h>
#include <winioctl.h>

#include <regex>

namespace {

bool EndsWithOneDelimiter(const std::wstring& path) {
    return path.size() >= 2 && path.back() == L'\\' && path[path.size() - 2] != L'\\';
}

TEST(Folders, EndWithExactlyOneDelimiter) {
    for (const std::wstring& path : {GetSystemDir(), GetTempDir(), GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY)}) {
        EXPECT_TRUE(EndsWithOneDelimiter(path)) << Narrow(path);
        EXPECT_TRUE(DirectoryExists(path)) << Narrow(path);
    }
    wchar_t system[MAX_PATH];
    ::GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(GetSystemDir(), std::wstring(system) + L"\\");
}

TEST(Folders, ProgramFolderHoldsTheRunningExecutable) {
    const std::wstring folder = GetProgramFolder();
    ASSERT_TRUE(EndsWithOneDelimiter(folder));
    EXPECT_EQ(GetProgramPath().substr(0, folder.size()), folder);
    EXPECT_TRUE(FileExists(GetProgramPath()));
}

TEST(Files, SizeByName) {
    TempFolder dir(L"sizes");
    WriteBytes(dir.Path() + L"empty.bin", "");
    WriteBytes(dir.Path() + L"five.bin", "12345");
    ::CreateDirectoryW((dir.Path() + L"sub").c_str(), nullptr);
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
    const int64_t size = (int64_t{5} << 30) + 7; // sparse: no real 5 GiB written
    {
        UniqueKernelHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(file);
        DWORD ignored = 0;
        ::DeviceIoControl(file.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
        LARGE_INTEGER end;
        end.QuadPart = size;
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

// The display mode tells the screen's real pixels; the metrics, which Windows scales down for a program
// it thinks is not dpi-aware (a 1920 x 1080 screen at 150 % is 1280 x 720 there), only stand in when the
// mode tells nothing.
TEST(Screen, SizeComesFromTheDisplayModeNotTheMetrics) {
    const SIZE scaledDown = {1280, 720};
    struct Case {
        const char* name;
        bool told;
        DWORD fields, width, height, orientation;
        SIZE expected;
    };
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
    ASSERT_TRUE(::EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    const SIZE here = PrimaryScreenPixels();
    EXPECT_EQ(here.cx, static_cast<LONG>(mode.dmPelsWidth));
    EXPECT_EQ(here.cy, static_cast<LONG>(mode.dmPelsHeight));
}

TEST(Text, TrimRemovesBlanksAndControlCharacters) {
    EXPECT_EQ(Trim(L" \t\r\n a b \x01 "), L"a b");
    EXPECT_EQ(Trim(L"   "), L"");
    EXPECT_EQ(Trim(L""), L"");
}

TEST(Text, ReplaceAllIgnoresLetterCase) {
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
    EXPECT_EQ(ReplaceAllIgnoringCase(L"Ab AB ab", L"ab", L"x"), L"x x x");
}

TEST(Text, AnsiToWideStopsAtTheFirstNul) {
    EXPECT_EQ(AnsiToWide(std::string_view("abc\0def", 7)), L"abc");
    EXPECT_EQ(AnsiToWide(""), L"");
    const std::wstring latin = AnsiToWide("caf\xe9"); // the test prefix uses code page 1252
    EXPECT_EQ(latin, L"caf\u00e9");
}

// Registry routines work on a key of the tests' own, removed before and after each test.
class Registry : public ::testing::Test {
protected:
    static constexpr wchar_t kKey[] = L"Software\\Brisvane Tests\\Registry";
    void SetUp() override { ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Brisvane Tests"); }
    void TearDown() override { ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Brisvane Tests"); }
};

TEST_F(Registry, MissingKeyOrValueReadsFalseAndCreatesNothing) {
    EXPECT_FALSE(RegValueExists(HKEY_LOCAL_MACHINE, kKey, L"v"));
    EXPECT_FALSE(RegReadBool(HKEY_LOCAL_MACHINE, kKey, L"v").value);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kKey));
    SetRawValue(HKEY_LOCAL_MACHINE, kKey, L"other", REG_DWORD, Dword(1));
    EXPECT_FALSE(RegValueExists(HKEY_LOCAL_MACHINE, kKey, L"v"));
    EXPECT_FALSE(RegReadBool(HKEY_LOCAL_MACHINE, kKey, L"v").value);
}

TEST_F(Registry, WritesCreateTheKeyAndStoreDwords) {
    EXPECT_EQ(RegWriteBool(HKEY_LOCAL_MACHINE, kKey, L"flag", true).status, WriteStatus::Written);
    RawValue v = ReadRawValue(HKEY_LOCAL_MACHINE, kKey, L"flag");
    EXPECT_EQ(v.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(v.data, Dword(1));
    RegWriteBool(HKEY_LOCAL_MACHINE, kKey, L"flag", false);
    EXPECT_EQ(ReadRawValue(HKEY_LOCAL_MACHINE, kKey, L"flag").data, Dword(0));
    RegWriteInteger(HKEY_LOCAL_MACHINE, kKey, L"number", -2);
    v = ReadRawValue(HKEY_LOCAL_MACHINE, kKey, L"number");
    EXPECT_EQ(v.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(v.data, Dword(0xFFFFFFFE));
}

TEST_F(Registry, WriteToAKeyThatCanBeNeitherOpenedNorCreatedSaysSo) {
    const UnopenableKeysBelow unopenable(HKEY_LOCAL_MACHINE, L"Software\\Brisvane Tests");
    EXPECT_EQ(RegWriteBool(HKEY_LOCAL_MACHINE, kKey, L"flag", true).status, WriteStatus::NoKey);
    EXPECT_EQ(RegWriteInteger(HKEY_LOCAL_MACHINE, kKey, L"number", 7).status, WriteStatus::NoKey);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kKey));
}

TEST_F(Registry, KeyPathsWithAndWithoutOuterDelimitersMeanTheSameKey) {
    RegWriteBool(HKEY_LOCAL_MACHINE, L"\\Software\\Brisvane Tests\\Registry\\", L"a", true);
    RegWriteBool(HKEY_LOCAL_MACHINE, L"Software\\Brisvane Tests\\Registry", L"b", true);
    EXPECT_TRUE(ReadRawValue(HKEY_LOCAL_MACHINE, kKey, L"a").exists);
    EXPECT_TRUE(ReadRawValue(HKEY_LOCAL_MACHINE, kKey, L"b").exists);
    for (const wchar_t* form : {L"\\Software\\Brisvane Tests\\Registry\\", L"Software\\Brisvane Tests\\Registry"}) {
        EXPECT_TRUE(RegValueExists(HKEY_LOCAL_MACHINE, form, L"a")) << Narrow(form);
        EXPECT_TRUE(RegReadBool(HKEY_LOCAL_MACHINE, form, L"b").value) << Narrow(form);
    }
}

TEST_F(Registry, ReadBoolIsTrueForAnyNonzeroNumber) {
    const struct {
        DWORD stored;
        bool expected;
    } cases[] = {{0, false}, {1, true}, {7, true}, {0xFFFFFFFF, true}};
    for (const auto& c : cases) {
        SetRawValue(HKEY_LOCAL_MACHINE, kKey, L"v", REG_DWORD, Dword(c.stored));
        EXPECT_TRUE(RegValueExists(HKEY_LOCAL_MACHINE, kKey, L"v"));
        const RegistryFlag read = RegReadBool(HKEY_LOCAL_MACHINE, kKey, L"v");
        EXPECT_EQ(read.value, c.expected) << c.stored;
        EXPECT_EQ(read.error, L"") << c.stored;
    }
}

TEST_F(Registry, ReadingAValueOfAnotherShapeGivesTheAccessorsText) {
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
        const RegistryFlag read = RegReadBool(HKEY_LOCAL_MACHINE, kKey, L"v");
        EXPECT_EQ(read.error, c.message) << c.what;
        EXPECT_FALSE(read.value) << c.what;
    }
}

TEST_F(Registry, RefusedWriteGivesTheAccessorsText) {
    // A key opened without the right to set values refuses the write.
    SetRawValue(HKEY_LOCAL_MACHINE, kKey, L"v", REG_DWORD, Dword(1));
    RegistryKey key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kKey, KEY_READ), ERROR_SUCCESS);
    const RegistryWrite write = WriteDword(key, L"OEMBackground", 1);
    EXPECT_EQ(write.status, WriteStatus::Refused);
    EXPECT_EQ(write.error, L"Failed to set data for 'OEMBackground'");
    EXPECT_EQ(ReadRawValue(HKEY_LOCAL_MACHINE, kKey, L"v").data, Dword(1));
}

} // namespace
