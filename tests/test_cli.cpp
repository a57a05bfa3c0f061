// The command line, used as an administrator's script uses it: Brisvane.com (and Brisvane.exe) started
// with switches, their exit codes and what they print, and what the machine holds afterwards.
#include "app/CommandLine.h"
#include "app/StatusJson.h"
#include "background/LockScreen.h"
#include "background/PolicyRun.h"
#include "background/Rotation.h"
#include "background/TaskProgram.h"
#include "common/EventLog.h"
#include "common/Language.h"
#include "common/LateBound.h"
#include "common/OwnFolders.h"
#include "common/Screen.h"
#include "resources/Texts.h"
#include "tests/JsonCheck.h"
#include "tests/LogonBackgroundTest.h"
#include "tests/Pixels.h"
#include "tests/RunProgram.h"
#include "tests/SpokenLanguage.h"

#include <gtest/gtest.h>

#include <sddl.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

const std::string kSaved = "The new Windows logon background has been saved successfully.";
const std::string kRestored = "The original logon background has been restored.";

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }
std::wstring Console(const std::wstring& folder = GetProgramFolder()) { return Quoted(folder + L"Brisvane.com"); }
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What /apply makes of the switches after its file, with the stored choice for what is not given:
// each switch once, in any order and spelling; anything else is no choice at all.
TEST(ApplySwitches, GiveTheChoiceOrNone) {
    const PictureChoice stored{Placement::Fit, false, true};
    const struct {
        std::vector<std::wstring> switches;
        std::optional<PictureChoice> expected;
    } cases[] = {
        {{}, stored},
        {{L"/fill"}, PictureChoice{Placement::Fill, false, true}},
        {{L"-STRETCH", L"--allshapes"}, PictureChoice{Placement::Stretch, true, true}},
        {{L"/blur", L"/fit"}, PictureChoice{Placement::Fit, false, false}},
        {{L"/sharp", L"/allshapes", L"/fill"}, PictureChoice{Placement::Fill, true, true}},
        {{L"/fill", L"/fit"}, std::nullopt},
        {{L"/allshapes", L"/allshapes"}, std::nullopt},
        {{L"/sharp", L"/blur"}, std::nullopt},
        {{L"/shuffle"}, std::nullopt},
        {{L"fill"}, std::nullopt},
        {{L"---fill"}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::wstring given;
        for (const std::wstring& s : c.switches)
            given += s + L" ";
        SCOPED_TRACE(Narrow(given));
        const std::optional<PictureChoice> choice = ChoiceFrom(c.switches, stored);
        ASSERT_EQ(choice.has_value(), c.expected.has_value());
        if (choice) {
            EXPECT_TRUE(choice->placement == c.expected->placement);
            EXPECT_EQ(choice->allShapes, c.expected->allShapes);
            EXPECT_EQ(choice->sharpSignIn, c.expected->sharpSignIn);
        }
    }
}

// The order the rotation tries the folder's pictures in. By name: those after the last one shown (also
// when it has gone), then from the start. Shuffled: every one not shown in this round before any that
// was, and a new round never starts with the one just shown.
TEST(RotationOrder, CandidatesComeInTheirTurn) {
    const std::vector<std::wstring> names = {L"2.jpg", L"10.png", L"b.gif", L"c.jpg"};
    std::mt19937 random(7);
    RotationRecord record;
    const struct {
        const wchar_t* last;
        std::vector<std::wstring> expected;
    } byName[] = {
        {L"", names},
        {L"2.jpg", {L"10.png", L"b.gif", L"c.jpg", L"2.jpg"}},
        {L"c.jpg", names},
        {L"5.jpg", {L"10.png", L"b.gif", L"c.jpg", L"2.jpg"}}, // gone meanwhile: the next by name
        {L"B.GIF", {L"c.jpg", L"2.jpg", L"10.png", L"b.gif"}},
    };
    for (const auto& c : byName) {
        SCOPED_TRACE(Narrow(c.last));
        record.last = c.last;
        EXPECT_EQ(RotationCandidates(names, record, random), c.expected);
    }

    record.order = RotationOrder::Shuffled;
    record.shown = {L"10.png", L"c.jpg"};
    record.last = L"c.jpg";
    for (int run = 0; run < 20; ++run) {
        const std::vector<std::wstring> candidates = RotationCandidates(names, record, random);
        ASSERT_EQ(candidates.size(), names.size());
        const std::vector<std::wstring> fresh(candidates.begin(), candidates.begin() + 2);
        EXPECT_TRUE(std::is_permutation(fresh.begin(), fresh.end(), std::vector<std::wstring>{L"2.jpg", L"b.gif"}.begin()));
        EXPECT_EQ(candidates.back(), L"c.jpg"); // of the round's shown ones, the one just shown comes last
    }
    // A round all shown: the next starts with any but the last.
    record.shown = names;
    record.last = L"b.gif";
    for (int run = 0; run < 20; ++run) {
        const std::vector<std::wstring> candidates = RotationCandidates(names, record, random);
        EXPECT_TRUE(std::is_permutation(candidates.begin(), candidates.end(), names.begin()));
        EXPECT_NE(candidates.front(), L"b.gif");
    }
}

std::vector<std::wstring> Keys(const JsonValue& object) {
    std::vector<std::wstring> keys;
    for (const auto& [key, value] : object.members)
        keys.push_back(key);
    return keys;
}
std::vector<std::wstring> Strings(const JsonValue* array) {
    std::vector<std::wstring> texts;
    for (const JsonValue& item : array ? array->items : std::vector<JsonValue>{})
        texts.push_back(item.kind == JsonValue::Kind::String ? item.text : L"(not a string)");
    return texts;
}
// A string member's text, "null" for null, and "(...)" for anything else, so that one comparison says all.
std::wstring TextOf(const JsonValue* value) {
    if (!value)
        return L"(missing)";
    switch (value->kind) {
    case JsonValue::Kind::Null: return L"null";
    case JsonValue::Kind::String: return value->text;
    case JsonValue::Kind::Bool: return value->boolean ? L"(true)" : L"(false)";
    default: return L"(other)";
    }
}
const std::vector<std::wstring> kStatusKeys = {L"target", L"picture", L"size", L"setBy", L"switch", L"reasons",
                                               L"rotation"};

// Each character a JSON string must escape is escaped, and all else above ASCII too, so that it passes
// any console code page; a parser gives back the text as it was.
TEST(StatusJson, StringsArePureAsciiAndReadBackAsTheyWere) {
    const struct {
        std::wstring text;
        std::string json;
    } cases[] = {
        {L"", R"("")"},
        {L"plain text", R"("plain text")"},
        {L"C:\\Pictures\\\"quoted\".jpg", R"("C:\\Pictures\\\"quoted\".jpg")"},
        {L"line\nnext\r\ttab/", R"("line\nnext\r\ttab/")"},
        {std::wstring(L"\x01\x1F\x7F", 3) + std::wstring(1, L'\0'), R"("\u0001\u001F\u007F\u0000")"},
        {L"B\x00E4ume \x0416 \x65E5\x672C", R"("B\u00E4ume \u0416 \u65E5\u672C")"},
        {L"\xD83D\xDE00", R"("\uD83D\uDE00")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const std::string json = Narrow(JsonString(c.text));
        EXPECT_EQ(json, c.json);
        const std::optional<JsonValue> read = JsonReader::Parse(json);
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->text == c.text);
    }
}

// The Windows 7 logon background's state: each reason has its code, the switch is null only where it
// could not be read, and a policy's picture or rotation is told as the organisation's.
TEST(StatusJson, LogonBackgroundStateHasItsCodes) {
    LogonBackgroundState fine;
    fine.installed = fine.switchOn = true;
    fine.bytes = 1000;
    fine.width = 800;
    fine.height = 600;
    Policies organisation;
    organisation.rotationFolder = L"\\\\server\\Pictures";
    organisation.rotationOrder = RotationOrder::Shuffled;
    RotationRecord mine;
    mine.folder = L"C:\\Bilder f\x00FCr den Anmeldebildschirm";
    const struct {
        const char* what;
        std::function<void(LogonBackgroundState&)> change;
        Policies policies;
        std::vector<std::wstring> reasons;
        std::wstring setBy, switchOn, rotationFolder;
    } cases[] = {
        {"fine", [](auto&) {}, {}, {}, L"brisvane", L"(true)", mine.folder},
        {"nothing installed", [](auto& s) { s.installed = s.switchOn = false; }, {}, {}, L"null", L"(false)",
         mine.folder},
        {"switched off", [](auto& s) { s.switchOn = false; }, {}, {L"switched-off"}, L"brisvane", L"(false)",
         mine.folder},
        {"unreadable switch", [](auto& s) { s.switchOn = false, s.switchUnreadable = true; }, {}, {}, L"brisvane",
         L"null", mine.folder},
        {"policy", [](auto& s) { s.policy = false; }, {}, {L"policy"}, L"brisvane", L"(true)", mine.folder},
        {"resolution pictures", [](auto& s) { s.resolutionPictures = {L"background1024x768.jpg"}; }, {},
         {L"resolution-pictures"}, L"brisvane", L"(true)", mine.folder},
        {"too big", [](auto& s) { s.bytes = MaxLogonPictureBytes + 1; }, {}, {L"too-big"}, L"brisvane", L"(true)",
         mine.folder},
        {"not a picture", [](auto& s) { s.width = s.height = 0; }, {}, {L"not-a-picture"}, L"brisvane", L"(true)",
         mine.folder},
        {"Windows 8", [](auto& s) { s.windows8OrLater = true; }, {}, {L"windows8"}, L"brisvane", L"(true)",
         mine.folder},
        {"the organisation's rotation", [](auto&) {}, organisation, {}, L"policy", L"(true)",
         organisation.rotationFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogonBackgroundState state = fine;
        c.change(state);
        const std::wstring json = LogonBackgroundStatusJson(LogonTarget::LogonBackground, state, c.policies, mine);
        const std::optional<JsonValue> read = JsonReader::Parse(Narrow(json));
        ASSERT_TRUE(read) << Narrow(json);
        EXPECT_EQ(Keys(*read), kStatusKeys);
        EXPECT_EQ(TextOf(read->Member(L"target")), L"windows7-logon-background");
        EXPECT_EQ(Strings(read->Member(L"reasons")), c.reasons);
        EXPECT_EQ(TextOf(read->Member(L"setBy")), c.setBy);
        EXPECT_EQ(TextOf(read->Member(L"switch")), c.switchOn);
        const JsonValue* rotation = read->Member(L"rotation");
        ASSERT_TRUE(rotation);
        EXPECT_EQ(TextOf(rotation->Member(L"folder")), c.rotationFolder);
        EXPECT_EQ(TextOf(rotation->Member(L"order")), c.policies.SetsRotation() ? L"shuffled" : L"name");
        EXPECT_EQ(TextOf(read->Member(L"picture")) == L"null", !state.installed);
        const JsonValue* size = read->Member(L"size");
        ASSERT_TRUE(size);
        if (state.installed) {
            EXPECT_EQ(size->Member(L"bytes")->number, static_cast<double>(state.bytes));
            EXPECT_EQ(TextOf(size->Member(L"width")) == L"null", state.width == 0);
        } else {
            EXPECT_EQ(size->kind, JsonValue::Kind::Null);
        }
    }
    EXPECT_NE(LogonBackgroundStatusJson(LogonTarget::NotServed, fine, {}, {}).find(L"\"windows8-not-served\""),
              std::wstring::npos);
}

// The lock screen's state: its reasons' codes, who set the picture, and its status value as the switch.
TEST(StatusJson, LockScreenStateHasItsCodes) {
    LockScreenState fine;
    fine.picture = L"C:\\ProgramData\\Quillmoth\\Brisvane\\LockScreen-1.jpg";
    fine.status = 1;
    fine.ours = fine.pictureThere = true;
    fine.width = 1920;
    fine.height = 1080;
    fine.bytes = 4321;
    Policies organisation;
    organisation.picture = L"C:\\Corporate\\lock.jpg";
    const struct {
        const char* what;
        std::function<void(LockScreenState&)> change;
        Policies policies;
        std::vector<std::wstring> reasons;
        std::wstring setBy, switchOn;
    } cases[] = {
        {"fine", [](auto&) {}, {}, {}, L"brisvane", L"(true)"},
        {"none set", [](auto& s) { s = LockScreenState{}; }, {}, {}, L"null", L"(false)"},
        {"someone else's", [](auto& s) { s.ours = false; }, {}, {}, L"someone-else", L"(true)"},
        {"the organisation's", [](auto&) {}, organisation, {}, L"policy", L"(true)"},
        {"policy picture", [](auto& s) { s.policyPicture = L"C:\\Corporate\\lock.jpg"; }, {}, {L"policy-picture"},
         L"brisvane", L"(true)"},
        {"no lock screen", [](auto& s) { s.noLockScreen = true; }, {}, {L"no-lock-screen"}, L"brisvane", L"(true)"},
        {"plain sign-in", [](auto& s) { s.plainSignIn = true; }, {}, {L"plain-sign-in"}, L"brisvane", L"(true)"},
        {"picture missing", [](auto& s) { s.pictureThere = false; }, {}, {L"picture-missing"}, L"brisvane",
         L"(true)"},
        {"status not set", [](auto& s) { s.status = 0; }, {}, {L"status-not-set"}, L"brisvane", L"(false)"},
        {"home edition", [](auto& s) { s.homeEdition = true; }, {}, {L"home-edition"}, L"brisvane", L"(true)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LockScreenState state = fine;
        c.change(state);
        const std::wstring json = LockScreenStatusJson(state, c.policies, {});
        const std::optional<JsonValue> read = JsonReader::Parse(Narrow(json));
        ASSERT_TRUE(read) << Narrow(json);
        EXPECT_EQ(Keys(*read), kStatusKeys);
        EXPECT_EQ(TextOf(read->Member(L"target")), L"windows10-lock-screen");
        EXPECT_EQ(TextOf(read->Member(L"picture")), state.picture.empty() ? L"null" : state.picture);
        EXPECT_EQ(Strings(read->Member(L"reasons")), c.reasons);
        EXPECT_EQ(TextOf(read->Member(L"setBy")), c.setBy);
        EXPECT_EQ(TextOf(read->Member(L"switch")), c.switchOn);
        EXPECT_EQ(TextOf(read->Member(L"rotation")), L"null");
        EXPECT_EQ(TextOf(read->Member(L"size")) == L"null", !state.pictureThere);
    }
}

class CommandLine : public LogonBackgroundTest {};

TEST_F(CommandLine, UsageAndWrongArgumentsChangeNothing) {
    const Ran help = RunProgram(Console() + L" /?");
    EXPECT_EQ(help.code, 0u);
    EXPECT_TRUE(Contains(help.out, "Brisvane /apply <image file> [/stretch|/fill|/fit] [/allshapes]")) << help.out;
    EXPECT_TRUE(Contains(help.out, "Exit codes: 0 done, 1 wrong arguments")) << help.out;
    EXPECT_TRUE(Contains(help.out, "9 the picture is too large to convert")) << help.out;
    EXPECT_TRUE(Contains(help.out, "10 cancelled (Ctrl+C or Ctrl+Break)")) << help.out;
    EXPECT_EQ(help.err, "");

    PutOldBackground();
    const wchar_t* wrong[] = {L"", L"/bogus", L"/apply", L"/apply \"\"", L"/apply \"  \"",
                              L"/apply a.png b.png", L"/restore now", L"/status all", L"apply x.png", L"/? /?",
                              L"/apply a.png /fill /fit", L"/apply a.png /fit /fit", L"/apply a.png /allshapes /allshapes",
                              L"/apply /fill a.png", L"/apply a.png /stretch b.png", L"/rotate", L"/next now",
                              L"/rotate a /bogus", L"/rotate a /shuffle /shuffle", L"/uninstall now"};
    for (const wchar_t* arguments : wrong) {
        SCOPED_TRACE(Narrow(arguments));
        const Ran ran = RunProgram(Console() + L" " + arguments);
        EXPECT_EQ(ran.code, 1u);
        EXPECT_EQ(ran.out, "");
        EXPECT_TRUE(Contains(ran.err, "Brisvane /restore")) << ran.err;
        ExpectOldBackgroundKept();
    }
}

// The stored placement, as Settings keeps it, for as long as the object lives.
class StoredChoice {
public:
    StoredChoice(DWORD placement, DWORD allShapes) {
        ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, kKey, L"Placement", REG_DWORD, &placement, sizeof(placement));
        ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, kKey, L"PicturesForAllShapes", REG_DWORD, &allShapes, sizeof(allShapes));
    }
    ~StoredChoice() {
        ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kKey, L"Placement");
        ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kKey, L"PicturesForAllShapes");
    }
    StoredChoice(const StoredChoice&) = delete;
    StoredChoice& operator=(const StoredChoice&) = delete;

private:
    static constexpr wchar_t kKey[] = L"Software\\Quillmoth\\Brisvane";
};

// The switches after the file choose the placement and the pictures for every screen shape; what they
// leave out is as Settings stored it. The placement shows in the width of the 4:3 circle.png's circle.
// Someone else's pictures for all shapes but one stay as they are, so that a set is two pictures.
TEST_F(CommandLine, PlacementSwitchesOrTheStoredChoice) {
    const ComApartment com(COINIT_MULTITHREADED);
    const SIZE screen = PrimaryScreenPixels();
    const double sx = screen.cx / 800.0, sy = screen.cy / 600.0;
    const std::wstring made = L"background1360x768.jpg";
    MakeBackgroundsFolder();
    for (const ShapePicture& shape : ShapePictures)
        if (shape.name != made)
            WriteBytes(LogonBackgroundsFolder() + shape.name, "someone else's picture");
    const struct {
        DWORD storedPlacement, storedAllShapes;
        const wchar_t* switches;
        double circleWidth;
        bool allShapes;
    } cases[] = {
        {0, 0, L"", 400 * sx, false},
        {2, 0, L"", 400 * std::min(sx, sy), false},
        {2, 0, L" /FILL", 400 * std::max(sx, sy), false},
        {1, 1, L" /stretch", 400 * sx, true},
        {0, 0, L" /allshapes /fit", 400 * std::min(sx, sy), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.storedPlacement) + " " + std::to_string(c.storedAllShapes) + Narrow(c.switches));
        const StoredChoice stored(c.storedPlacement, c.storedAllShapes);
        const Ran ran = RunProgram(Console() + L" /apply " + Quoted(Fixture(L"circle.png")) + c.switches);
        EXPECT_EQ(ran.code, 0u) << ran.err;
        EXPECT_EQ(ran.out, kSaved + "\r\n");
        const PixelsOf installed(LogonBackgroundFile(), screen);
        ASSERT_TRUE(installed);
        EXPECT_NEAR(installed.CountInRow(screen.cy / 2, 0xFFFFFF), c.circleWidth, 8);
        EXPECT_EQ(FileExists(LogonBackgroundsFolder() + made), c.allShapes);
    }
    for (const ShapePicture& shape : ShapePictures) {
        if (shape.name != made) {
            EXPECT_EQ(ReadBytes(LogonBackgroundsFolder() + shape.name), "someone else's picture") << Narrow(shape.name);
        }
    }
}

// As a start-up script runs it: cmd finds Brisvane.com before Brisvane.exe, waits for it, shows what
// it prints and gives its exit code; a relative name is taken from the script's current folder.
TEST_F(CommandLine, ScriptAppliesChecksAndRestores) {
    TempFolder dir(L"script");
    ASSERT_TRUE(::CopyFileW(Fixture(L"small.png").c_str(), (dir.Path() + L"sea.png").c_str(), FALSE));
    const std::string script = "@echo off\r\n"
                               "set PATH=" + Narrow(GetProgramFolder()) + ";%PATH%\r\n"
                               "cd /d \"" + Narrow(dir.Path()) + "\"\r\n"
                               "Brisvane /status\r\necho exit=%ERRORLEVEL%\r\n"
                               "Brisvane /apply sea.png\r\necho exit=%ERRORLEVEL%\r\n"
                               "Brisvane /status\r\necho exit=%ERRORLEVEL%\r\n"
                               "Brisvane /restore\r\necho exit=%ERRORLEVEL%\r\n"
                               "Brisvane /apply missing.png\r\necho exit=%ERRORLEVEL%\r\n";
    WriteBytes(dir.Path() + L"deploy.cmd", script);
    // What others put in the shared temporary folders, named as runs of a program long ended once were, or
    // as the converted picture: Brisvane works in a folder of its own and touches none of it.
    const std::wstring planted[] = {GetSystemDir() + L"..\\temp\\Brisvane.8\\", GetTempDir() + L"Brisvane.9\\"};
    for (const std::wstring& folder : planted) {
        ::CreateDirectoryW(folder.c_str(), nullptr);
        WriteBytes(folder + L"keep.txt", "someone's file");
    }
    WriteBytes(GetTempDir() + L"000wallpapernew.jpg", "someone's picture");
    const Ran ran = RunProgram(L"cmd.exe /c " + Quoted(dir.Path() + L"deploy.cmd"), dir.Path());
    for (const std::wstring& folder : planted) {
        EXPECT_EQ(ReadBytes(folder + L"keep.txt"), "someone's file") << Narrow(folder);
        TempFolder::RemoveTree(folder);
    }
    EXPECT_EQ(ReadBytes(GetTempDir() + L"000wallpapernew.jpg"), "someone's picture");
    ::DeleteFileW((GetTempDir() + L"000wallpapernew.jpg").c_str());
    const std::string size = std::to_string(PrimaryScreenPixels().cx) + " x " +
                             std::to_string(PrimaryScreenPixels().cy) + " pixels";
    const std::string expected = "Custom logon background: off\r\n"
                                 "Installed picture: none, the stock picture shows\r\n"
                                 "exit=0\r\n" +
                                 kSaved + "\r\nexit=0\r\n"
                                 "Custom logon background: on\r\n"
                                 "Installed picture: " + Narrow(GetSystemDir()) +
                                 "oobe\\info\\backgrounds\\backgroundDefault.jpg, " + size + ", " +
                                 std::to_string(GetFileSizeByName(ConvertedImageFile())) + " bytes\r\n"
                                 "exit=0\r\n" +
                                 kRestored + "\r\nexit=0\r\n"
                                 "exit=2\r\n";
    EXPECT_EQ(ran.out, expected);
    EXPECT_EQ(ran.err, "The image file does not exist.\r\n");
    EXPECT_EQ(ran.code, 2u); // the script ends with the last ERRORLEVEL
    EXPECT_FALSE(FileExists(LogonBackgroundFile()));
    EXPECT_EQ(Switch().data, Dword(0));
}

// The 32-bit program on 64-bit Windows too: the file and the switch go where the logon screen reads.
TEST_F(CommandLine, ApplyLandsInTheNativePlaces) {
    const Ran ran = RunProgram(Console() + L" /apply " + Quoted(Fixture(L"small.png")));
    EXPECT_EQ(ran.code, 0u);
    EXPECT_EQ(ran.out, kSaved + "\r\n");
    EXPECT_EQ(ran.err, "");
    wchar_t windows[MAX_PATH];
    ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
    BOOL wow64 = FALSE;
    ::IsWow64Process(::GetCurrentProcess(), &wow64);
    const std::wstring native = std::wstring(windows) + (wow64 ? L"\\Sysnative\\" : L"\\system32\\");
    EXPECT_EQ(ReadBytes(native + L"oobe\\info\\backgrounds\\backgroundDefault.jpg"), ReadBytes(ConvertedImageFile()));
    EXPECT_EQ(Switch().data, Dword(1));
}

// A program folder of its own: Brisvane.com beside a stand-in converter answering with `size` bytes.
struct ConsoleWithStandIn : StandInProgram {
    ConsoleWithStandIn(const std::string& size, bool converter)
        : StandInProgram(size, L"cli-program", converter) {
        ::CopyFileW((GetProgramFolder() + L"Brisvane.com").c_str(), (program.Path() + L"Brisvane.com").c_str(),
                    FALSE);
        if (converter)
            ::CopyFileW((GetProgramFolder() + L"library\\policy.xml").c_str(),
                        (program.Path() + L"library\\policy.xml").c_str(), FALSE);
    }
};

// A failure's outcome is the exit code and its text goes to standard error, nothing lost: a row for each
// outcome a script may meet, found before the converter runs, by it (the real one, or the stand-in
// beside Brisvane.com), or after it. Every failure's outcome is checked with the install itself.
TEST_F(CommandLine, FailuresHaveTheirCodeAndTextAndKeepTheInstalledBackground) {
    const struct {
        const char* what;
        std::wstring image;
        const char* standIn; // the stand-in converter's answer, or nullptr for the real one
        FailingMachine machine;
        DWORD code;
        std::string text;
    } cases[] = {
        {"no such file", L"missing.png", nullptr, FailingMachine::AsItIs, 2, "The image file does not exist."},
        {"no oobe folder", Fixture(L"small.png"), nullptr, FailingMachine::NoOobeFolder, 3,
         "Unable to create the directory " + Narrow(GetSystemDir()) + "oobe\\info\\backgrounds"},
        {"not an image", Fixture(L"notimage.png"), nullptr, FailingMachine::AsItIs, 4,
         "Failed to convert the image to JPG format in temp folder.\r\nnotimage.png is not a picture Brisvane can "
         "use: it takes JPEG, PNG, GIF, BMP, TIFF, WebP and HEIC files."},
        {"too big", Fixture(L"small.png"), "256001", FailingMachine::AsItIs, 5,
         "The converted image file is too big, the limit is 256 KB."},
        {"copy refused", Fixture(L"small.png"), "1000", FailingMachine::FolderInTheWay, 6,
         "Failed to saved the new Windows logon background."},
        {"switch cannot be set", Fixture(L"small.png"), "1000", FailingMachine::UnopenableKey, 7,
         "Failed to saved the new Windows logon background."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        std::optional<ConsoleWithStandIn> standIn;
        if (c.standIn)
            standIn.emplace(c.standIn, true);
        const std::wstring program = Console(standIn ? standIn->program.Path() : GetProgramFolder());
        const PreparedMachine machine(c.machine);
        ASSERT_TRUE(machine.Ready());
        const Ran ran = RunProgram(program + L" /apply " + Quoted(c.image));
        EXPECT_EQ(ran.code, c.code);
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(ran.err, c.text + "\r\n");
        machine.ExpectUntouched();
    }
}

// A picture of gigapixels is refused at once (its header is read, nothing is decoded) with its own exit
// code, and leaves nothing behind.
TEST_F(CommandLine, PictureTooLargeToConvertHasItsCode) {
    PutOldBackground();
    const DWORD start = ::GetTickCount();
    const Ran ran = RunProgram(Console() + L" /apply " + Quoted(Fixture(L"bomb.png")));
    EXPECT_LT(::GetTickCount() - start, TimeLimit(5000)) << "not refused at once";
    EXPECT_EQ(ran.code, 9u);
    EXPECT_EQ(ran.err, "The picture is 40000 x 40000 pixels, too large to convert: pictures of up to 250 megapixels "
                       "and 65000 pixels a side can be converted.\r\n");
    ExpectOldBackgroundKept();
    ExpectNothingLeftInTheTemporaryFolder();
}

// A path pasted in quotes ("Copy as path" in Explorer) that reach the program, as from PowerShell.
TEST_F(CommandLine, PathInQuotesIsApplied) {
    const Ran ran = RunProgram(Console() + L" /apply \"\\\"" + Fixture(L"small.png") + L"\\\"\"");
    EXPECT_EQ(ran.code, 0u) << ran.err;
    EXPECT_EQ(ran.out, kSaved + "\r\n");
}

// A long conversion says so on standard error, so that a log shows why a script waits.
TEST_F(CommandLine, LongConversionSaysSo) {
    PutOldBackground();
    const ConsoleWithStandIn standIn("1000 5000", true);
    const Ran ran = RunProgram(Console(standIn.program.Path()) + L" /apply " + Quoted(Fixture(L"small.png")));
    EXPECT_EQ(ran.code, 0u);
    EXPECT_EQ(ran.out, kSaved + "\r\n");
    EXPECT_EQ(ran.progress, kStillConverting);
    EXPECT_EQ(ran.err, "");
}

// Ctrl+C and Ctrl+Break cancel a conversion with their own exit code. Wine delivers neither to a console
// program (GenerateConsoleCtrlEvent fails there), so the handler is called as the system would call it,
// on a thread of its own, once the converter is at work.
TEST_F(CommandLine, CtrlBreakCancelsWithItsCodeAndChangesNothing) {
    PutOldBackground();
    std::thread pressed([] {
        WaitUntil([] { return CountProcesses(L"convert.exe") > 0; }, 10000);
        OnConsoleBreak(CTRL_BREAK_EVENT);
    });
    const int code = RunCommandLine({L"/apply", Fixture(L"photo100.jpg")});
    pressed.join();
    EXPECT_EQ(code, 10);
    EXPECT_EQ(CountProcesses(L"convert.exe"), 0);
    ExpectOldBackgroundKept();
    ExpectNothingLeftInTheTemporaryFolder();
}

// Brisvane.com ended in the middle of a conversion (a script killed, a session closed): the converter
// and all it started end with it, and nothing changes.
TEST_F(CommandLine, KilledDuringAConversionTakesTheConverterWithIt) {
    PutOldBackground();
    const ConsoleWithStandIn standIn("1000 120000", true);
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    UniqueKernelHandle errRead, errWrite;
    ::CreatePipe(errRead.Receive(), errWrite.Receive(), &inherit, 1 << 16);
    ::SetHandleInformation(errRead.Get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = errWrite.Get();
    startup.hStdError = errWrite.Get();
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(StartProcess(nullptr, Console(standIn.program.Path()) + L" /apply " + Quoted(Fixture(L"small.png")),
                             TRUE, CREATE_NO_WINDOW, GetProgramFolder().c_str(), startup, info));
    UniqueKernelHandle process(info.hProcess), thread(info.hThread);
    errWrite.Reset();
    std::string said;
    for (int i = 0; i < 600 && !Contains(said, "Still converting"); ++i) {
        said += ReadAvailable(errRead.Get());
        if (::WaitForSingleObject(process.Get(), 50) == WAIT_OBJECT_0)
            break;
    }
    ASSERT_TRUE(Contains(said, "Still converting")) << said;
    // On a slow machine cmd.exe may still be starting the converter.
    WaitUntil([] { return CountProcesses(L"convert.exe") > 0; }, 10000);
    ASSERT_EQ(CountProcesses(L"convert.exe"), 1);
    ::TerminateProcess(process.Get(), 1);
    ::WaitForSingleObject(process.Get(), TimeLimit(10000));
    WaitUntil([] { return CountProcesses(L"convert.exe") == 0; }, 10000);
    EXPECT_EQ(CountProcesses(L"convert.exe"), 0);
    ExpectOldBackgroundKept();
}

// Two scripts applying at once: one waits for the other, both succeed, and what is installed is one
// whole picture, the one converted last.
TEST_F(CommandLine, ConcurrentAppliesTakeTurns) {
    PutOldBackground();
    Ran ran[2];
    std::thread second([&] { ran[1] = RunProgram(Console() + L" /apply " + Quoted(Fixture(L"large.png"))); });
    ran[0] = RunProgram(Console() + L" /apply " + Quoted(Fixture(L"photo100.jpg")));
    second.join();
    int waited = 0;
    for (const Ran& r : ran) {
        EXPECT_EQ(r.code, 0u) << r.err;
        EXPECT_EQ(r.out, kSaved + "\r\n");
        waited += Contains(r.err, "Waiting for another install or restore to finish...\r\n");
    }
    EXPECT_EQ(waited, 1) << ran[0].err << ran[1].err;
    const std::string installed = ReadBytes(LogonBackgroundFile());
    EXPECT_EQ(installed, ReadBytes(ConvertedImageFile()));
    ASSERT_GT(installed.size(), 4u);
    EXPECT_EQ(installed.substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(installed.substr(installed.size() - 2), "\xFF\xD9"); // whole, to its end marker
    EXPECT_EQ(Switch().data, Dword(1));
    ExpectNothingLeftInTheTemporaryFolder();
}

// What /status says, read from machines prepared in each way the logon screen can ignore the picture.
TEST_F(CommandLine, StatusTellsWhyThePictureMightNotShow) {
    const std::string kSwitchedOff = "The custom background is switched off";
    const std::string kPolicy = "A group policy (UseOEMBackground) turns the custom background off";
    const std::string kResolution = "Windows shows background1024x768.jpg, background1920x1080.jpg instead";
    const std::string kTooLarge = "The installed picture is larger than 256000 bytes";
    const std::string kEmpty = "The installed file is empty, so the logon screen shows the stock picture";
    const std::string kNoPicture = "The installed file is no picture, so the logon screen shows the stock picture";
    const std::string picture = ReadBytes(Fixture(L"red.jpg"));
    enum class Machine { NothingInstalled, SwitchedOff, Policy, ResolutionPictures, Oversized, Empty, NoPicture };
    const struct {
        const char* what;
        Machine machine;
        std::vector<std::string> said;
    } cases[] = {
        {"nothing installed", Machine::NothingInstalled,
         {"Custom logon background: off", "Installed picture: none, the stock picture shows"}},
        {"switched off", Machine::SwitchedOff, {"Custom logon background: off", kSwitchedOff}},
        {"a policy", Machine::Policy, {kPolicy}},
        {"resolution pictures", Machine::ResolutionPictures, {"Custom logon background: on", kResolution}},
        {"too large", Machine::Oversized, {std::string("256001 bytes"), kTooLarge}},
        {"an empty file", Machine::Empty, {"0 bytes", kEmpty}},
        {"no picture", Machine::NoPicture, {kNoPicture}},
    };
    const std::string all[] = {kSwitchedOff, kPolicy, kResolution, kTooLarge, kEmpty, kNoPicture};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        if (c.machine != Machine::NothingInstalled)
            PutOldBackground(c.machine == Machine::Oversized ? picture + std::string(256001 - picture.size(), '\0')
                             : c.machine == Machine::Empty   ? std::string()
                             : c.machine == Machine::NoPicture ? kOldBackground
                                                               : picture);
        if (c.machine != Machine::SwitchedOff && c.machine != Machine::NothingInstalled)
            SetRawValue(HKEY_LOCAL_MACHINE, LogonBackgroundKey, LogonBackgroundValue, REG_DWORD, Dword(1),
                        KEY_WOW64_64KEY);
        if (c.machine == Machine::Policy)
            SetRawValue(HKEY_LOCAL_MACHINE, L"Software\\Policies\\Microsoft\\Windows\\System", L"UseOEMBackground",
                        REG_DWORD, Dword(0), KEY_WOW64_64KEY);
        const std::wstring folder = LogonBackgroundsFolder();
        if (c.machine == Machine::ResolutionPictures)
            for (const wchar_t* name : {L"background1920x1080.jpg", L"background1024x768.jpg"})
                WriteBytes(folder + name, "stale");
        // Ignored where they exist: no screen has such a size.
        for (const wchar_t* name : {L"background-notes.jpg", L"background0x0.jpg", L"background01024x768.jpg",
                                    L"background99999x768.jpg"})
            WriteBytes(folder + name, "not one of them");

        const Ran ran = RunProgram(Console() + L" /status");
        EXPECT_EQ(ran.code, 0u);
        for (const std::string& said : c.said)
            EXPECT_TRUE(Contains(ran.out, said)) << said << " in\n" << ran.out;
        for (const std::string& reason : all) {
            if (std::find(c.said.begin(), c.said.end(), reason) == c.said.end()) {
                EXPECT_FALSE(Contains(ran.out, reason)) << reason << " in\n" << ran.out;
            }
        }
        // Telling writes nothing.
        EXPECT_EQ(Switch().data, c.machine == Machine::NothingInstalled
                                     ? std::string()
                                     : Dword(c.machine == Machine::SwitchedOff ? 0 : 1));
    }
}

// A switch that cannot be read is not called off: /status says so, and its exit code is a registry
// error's.
TEST_F(CommandLine, StatusOfASwitchThatCannotBeReadSaysSo) {
    PutOldBackground(ReadBytes(Fixture(L"red.jpg")));
    SetRawValue(HKEY_LOCAL_MACHINE, LogonBackgroundKey, LogonBackgroundValue, REG_DWORD, Dword(1), KEY_WOW64_64KEY);
    const auto setAccess = [](const wchar_t* sddl) {
        UniqueKey key;
        ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, LogonBackgroundKey, 0, WRITE_DAC | KEY_WOW64_64KEY, key.Receive()),
                  ERROR_SUCCESS);
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr));
        EXPECT_EQ(::RegSetKeySecurity(key.Get(), DACL_SECURITY_INFORMATION, descriptor), ERROR_SUCCESS);
        ::LocalFree(descriptor);
    };
    setAccess(L"D:(D;;KR;;;WD)(A;;KA;;;WD)"); // reading refused to everyone
    const Ran ran = RunProgram(Console() + L" /status");
    setAccess(L"D:(A;;KA;;;WD)");
    EXPECT_EQ(ran.code, 7u);
    EXPECT_TRUE(Contains(ran.out, "Custom logon background: could not be read (no access to the value OEMBackground")) << ran.out;
    EXPECT_FALSE(Contains(ran.out, "switched off")) << ran.out;
    EXPECT_EQ(Switch().data, Dword(1));
}

// An apply under a policy that turns the custom background off keeps its success, and says why the
// logon screen will not show the picture.
TEST_F(CommandLine, ApplyUnderAPolicyThatForbidsItSaysSo) {
    SetRawValue(HKEY_LOCAL_MACHINE, L"Software\\Policies\\Microsoft\\Windows\\System", L"UseOEMBackground", REG_DWORD,
                Dword(0), KEY_WOW64_64KEY);
    const Ran ran = RunProgram(Console() + L" /apply " + Quoted(Fixture(L"small.png")));
    EXPECT_EQ(ran.code, 0u);
    EXPECT_EQ(ran.out, kSaved + "\r\nA group policy (UseOEMBackground) turns the custom background off, whatever this "
                                "program sets: change the policy to change that.\r\n");
    // A policy that turns it on needs no word.
    SetRawValue(HKEY_LOCAL_MACHINE, L"Software\\Policies\\Microsoft\\Windows\\System", L"UseOEMBackground", REG_DWORD,
                Dword(1), KEY_WOW64_64KEY);
    EXPECT_EQ(RunProgram(Console() + L" /apply " + Quoted(Fixture(L"small.png"))).out, kSaved + "\r\n");
}

// Switches written as many Windows tools take them: with "-" or "--" for "/".
TEST_F(CommandLine, SwitchesMayBeginWithADash) {
    for (const wchar_t* help : {L"-?", L"--help", L"/help", L"-HELP"}) {
        SCOPED_TRACE(Narrow(help));
        const Ran ran = RunProgram(Console() + L" " + help);
        EXPECT_EQ(ran.code, 0u);
        EXPECT_TRUE(Contains(ran.out, "Brisvane /restore")) << ran.out;
    }
    const Ran applied = RunProgram(Console() + L" -apply " + Quoted(Fixture(L"small.png")) + L" --fit");
    EXPECT_EQ(applied.code, 0u) << applied.err;
    EXPECT_EQ(applied.out, kSaved + "\r\n");
    const Ran status = RunProgram(Console() + L" --status");
    EXPECT_EQ(status.code, 0u);
    EXPECT_TRUE(Contains(status.out, "Custom logon background: on")) << status.out;
    const Ran restored = RunProgram(Console() + L" -Restore");
    EXPECT_EQ(restored.code, 0u);
    EXPECT_EQ(restored.out, kRestored + "\r\n");
}

// Brisvane.exe takes the same switches without a window, for tools that start it and wait.
TEST_F(CommandLine, WindowProgramTakesTheSameSwitches) {
    const std::wstring exe = Quoted(GetProgramFolder() + L"Brisvane.exe");
    const Ran status = RunProgram(exe + L" /status");
    EXPECT_EQ(status.code, 0u);
    EXPECT_TRUE(Contains(status.out, "Custom logon background: off")) << status.out;
    const Ran restore = RunProgram(exe + L" /restore");
    EXPECT_EQ(restore.code, 0u);
    EXPECT_EQ(restore.out, kRestored + "\r\n");
    EXPECT_EQ(Switch().data, Dword(0));
    const Ran wrong = RunProgram(exe + L" /apply");
    EXPECT_EQ(wrong.code, 1u);
    EXPECT_TRUE(Contains(wrong.err, "Brisvane /status")) << wrong.err;
}

// A rotation record as /rotate leaves it, for as long as the object lives (no task: /status only reads it).
class RecordedRotation {
public:
    explicit RecordedRotation(const std::wstring& folder) {
        RotationRecord record;
        record.folder = folder;
        record.order = RotationOrder::Shuffled;
        EXPECT_EQ(WriteRotation(record), ERROR_SUCCESS);
    }
    ~RecordedRotation() { StopRotation(); }
    RecordedRotation(const RecordedRotation&) = delete;
    RecordedRotation& operator=(const RecordedRotation&) = delete;
};

bool PureAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// /status /json prints one line of JSON whose keys and values are the same whatever the language: the
// German run prints the English one byte for byte. Pure ASCII, though the rotation's folder is not.
TEST_F(CommandLine, StatusJsonIsTheSameInEveryLanguage) {
    const std::wstring folder = L"C:\\Bilder f\x00FCr \"Anmeldung\"";
    const std::string picture = ReadBytes(Fixture(L"red.jpg"));
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "a picture installed" : "nothing installed");
        Reset();
        std::optional<RecordedRotation> rotation;
        if (installed) {
            PutOldBackground(picture);
            SetRawValue(HKEY_LOCAL_MACHINE, LogonBackgroundKey, LogonBackgroundValue, REG_DWORD, Dword(1),
                        KEY_WOW64_64KEY);
            rotation.emplace(folder);
        }
        const Ran english = RunProgram(Console() + L" /status /json");
        const Ran german = RunProgram(Console() + L" /lang de /status /json");
        for (const Ran* ran : {&english, &german}) {
            EXPECT_EQ(ran->code, 0u);
            EXPECT_EQ(ran->err, "");
            EXPECT_TRUE(PureAscii(ran->out)) << ran->out;
            ASSERT_GE(ran->out.size(), 2u);
            EXPECT_EQ(ran->out.find("\r\n"), ran->out.size() - 2) << ran->out; // one line
        }
        EXPECT_EQ(german.out, english.out);
        const std::optional<JsonValue> read = JsonReader::Parse(english.out);
        ASSERT_TRUE(read) << english.out;
        EXPECT_EQ(Keys(*read), kStatusKeys);
        EXPECT_EQ(TextOf(read->Member(L"target")), L"windows7-logon-background");
        EXPECT_EQ(TextOf(read->Member(L"picture")), installed ? AsTheUserKnowsIt(LogonBackgroundFile()) : L"null");
        EXPECT_EQ(TextOf(read->Member(L"setBy")), installed ? L"brisvane" : L"null");
        EXPECT_EQ(TextOf(read->Member(L"switch")), installed ? L"(true)" : L"(false)");
        EXPECT_EQ(Strings(read->Member(L"reasons")), std::vector<std::wstring>{});
        const JsonValue* size = read->Member(L"size");
        const JsonValue* rotated = read->Member(L"rotation");
        ASSERT_TRUE(size && rotated);
        if (installed) {
            ASSERT_TRUE(size->Member(L"bytes") && size->Member(L"width"));
            EXPECT_EQ(size->Member(L"bytes")->number, static_cast<double>(picture.size()));
            EXPECT_GT(size->Member(L"width")->number, 0);
            EXPECT_EQ(TextOf(rotated->Member(L"folder")), folder);
            EXPECT_EQ(TextOf(rotated->Member(L"order")), L"shuffled");
        } else {
            EXPECT_EQ(size->kind, JsonValue::Kind::Null);
            EXPECT_EQ(rotated->kind, JsonValue::Kind::Null);
        }
    }
}

// A switch that cannot be read is null, with /status's exit code.
TEST_F(CommandLine, StatusJsonOfASwitchThatCannotBeReadIsNull) {
    SetRawValue(HKEY_LOCAL_MACHINE, LogonBackgroundKey, LogonBackgroundValue, REG_DWORD, Dword(1), KEY_WOW64_64KEY);
    const auto setAccess = [](const wchar_t* sddl) {
        UniqueKey key;
        ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, LogonBackgroundKey, 0, WRITE_DAC | KEY_WOW64_64KEY, key.Receive()),
                  ERROR_SUCCESS);
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr));
        EXPECT_EQ(::RegSetKeySecurity(key.Get(), DACL_SECURITY_INFORMATION, descriptor), ERROR_SUCCESS);
        ::LocalFree(descriptor);
    };
    setAccess(L"D:(D;;KR;;;WD)(A;;KA;;;WD)");
    const Ran ran = RunProgram(Console() + L" /lang ja /status /json");
    setAccess(L"D:(A;;KA;;;WD)");
    EXPECT_EQ(ran.code, 7u);
    const std::optional<JsonValue> read = JsonReader::Parse(ran.out);
    ASSERT_TRUE(read) << ran.out;
    EXPECT_EQ(TextOf(read->Member(L"switch")), L"null");
}

// /lang before the command: what it prints is in that language, its exit code as in English. A tag it
// does not know, or none, is wrong arguments, named with the tags it knows; after the command it is
// nothing the command takes.
TEST_F(CommandLine, LanguageSwitchSpeaksItsLanguageWithTheSameExitCodes) {
    const RecordedRotation rotation(L"C:\\Pictures");
    const std::wstring exe = Quoted(GetProgramFolder() + L"Brisvane.exe");
    const std::string tags = "en, de, fr, es, it, pt-BR, nl, pl, ru, tr, ja, zh-CN, ko.";
    const std::string germanUsage = "Brisvane /restore              stellt den Standardhintergrund";
    const struct {
        std::wstring commandLine;
        DWORD code;
        std::string out, err; // a part of each; empty: nothing printed there
    } cases[] = {
        {Console() + L" /status", 0, "\r\nRotation: ", ""},
        {Console() + L" /lang en /status", 0, "\r\nRotation: ", ""},
        {Console() + L" /lang de /status", 0, "\r\nBildwechsel: ", ""},
        {Console() + L" /lang de /status", 0, "Benutzerdefinierter Anmeldehintergrund: aus", ""},
        {Console() + L" -LANG DE /status", 0, "\r\nBildwechsel: ", ""},
        {exe + L" --lang de /status", 0, "\r\nBildwechsel: ", ""},
        {Console() + L" /lang xx /status", 1, "", "Brisvane does not know the language \"xx\": /lang takes " + tags},
        {exe + L" /lang xx", 1, "", "Brisvane does not know the language \"xx\": /lang takes " + tags},
        {Console() + L" /lang", 1, "", "/lang needs a language: " + tags},
        {Console() + L" /lang \"\" /status", 1, "", "/lang needs a language: " + tags},
        {Console() + L" /lang de", 1, "", germanUsage},
        {Console() + L" /lang de /apply", 1, "", germanUsage},
        {Console() + L" /lang de /lang fr /status", 1, "", germanUsage},
        {Console() + L" /status /lang de", 1, "", "Brisvane /restore              brings back"},
        {Console() + L" /lang ru /apply " + Quoted(Fixture(L"no-such-picture.png")), 2, "", "\r\n"},
        {Console() + L" /lang de /?", 0, germanUsage, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.commandLine));
        const Ran ran = RunProgram(c.commandLine);
        EXPECT_EQ(ran.code, c.code);
        EXPECT_TRUE(c.out.empty() ? ran.out.empty() : Contains(ran.out, c.out)) << ran.out;
        EXPECT_TRUE(c.err.empty() ? ran.err.empty() : Contains(ran.err, c.err)) << ran.err;
        EXPECT_FALSE(Contains(ran.out, "Rotation: ") && Contains(ran.out, "Bildwechsel: ")) << ran.out;
    }
}

// The main window (TForm1) of that process, once EnumWindows has come to it.
struct MainWindowSearch {
    DWORD processId;
    HWND found = nullptr;
};
BOOL CALLBACK FindMainWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<MainWindowSearch*>(param);
    wchar_t className[16] = {};
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && ::GetClassNameW(window, className, 16) && std::wstring(className) == L"TForm1")
        search->found = window;
    return search->found ? FALSE : TRUE;
}

// Brisvane.exe with nothing but /lang <tag> opens its window (in that language), where any other
// switches would have made it the command line: the window is there, and closing it ends the program.
TEST_F(CommandLine, WindowProgramWithOnlyALanguageOpensTheWindow) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(StartProcess(nullptr, Quoted(GetProgramFolder() + L"Brisvane.exe") + L" /lang de", FALSE, 0,
                             GetProgramFolder().c_str(), startup, info));
    const UniqueKernelHandle process(info.hProcess), thread(info.hThread);
    MainWindowSearch search{info.dwProcessId};
    // An end before any window is the command line's answer.
    WaitUntil([&] {
        ::EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
        return search.found || ::WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0;
    });
    EXPECT_TRUE(search.found) << "no main window";
    if (search.found)
        ::PostMessageW(search.found, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(process.Get(), TimeLimit(20000)) != WAIT_OBJECT_0)
        ::TerminateProcess(process.Get(), 1);
    DWORD code = 0xFFFFFFFF;
    ::GetExitCodeProcess(process.Get(), &code);
    EXPECT_EQ(code, 0u);
}

// Whether the code page holds every character of the text.
bool CodePageHolds(UINT codePage, const std::wstring& text) {
    BOOL replaced = FALSE;
    return ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.c_str(), static_cast<int>(text.size()), nullptr,
                                 0, nullptr, &replaced) > 0 &&
           !replaced;
}

// Through a pipe, as scripts read it: in the console's code page (a new console's is the OEM code page)
// where it holds the language's letters, German umlauts among them, else in UTF-8; never a "?" for a
// letter. English is ASCII, as ever.
TEST_F(CommandLine, PipedOutputKeepsTheLettersOfEveryLanguage) {
    for (const wchar_t* tag : {L"en", L"de", L"fr", L"pl", L"ru", L"ja", L"zh-CN", L"ko"}) {
        SCOPED_TRACE(Narrow(tag));
        std::wstring usage;
        {
            const SpokenLanguage spoken(tag);
            usage = UsageText();
        }
        std::wstring expected;
        for (const wchar_t c : usage + L"\n")
            expected += c == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, c);
        const UINT codePage = CodePageHolds(::GetOEMCP(), usage) ? ::GetOEMCP() : CP_UTF8;
        const Ran ran = RunProgram(Console() + L" /lang " + tag + L" /?");
        EXPECT_EQ(ran.code, 0u);
        const int n = ::MultiByteToWideChar(codePage, 0, ran.out.data(), static_cast<int>(ran.out.size()), nullptr, 0);
        std::wstring printed(static_cast<size_t>(n), L'\0');
        ::MultiByteToWideChar(codePage, 0, ran.out.data(), static_cast<int>(ran.out.size()), printed.data(), n);
        EXPECT_TRUE(printed == expected) << ran.out;
        if (std::wstring(tag) == L"en") {
            EXPECT_EQ(ran.out, Narrow(expected));
        }
    }
    // German's umlauts, which the OEM code pages of Western Europe hold, come in it: one byte each.
    {
        const SpokenLanguage spoken(L"de");
        ASSERT_NE(Text(IDS_CLI_USAGE_INTRO).find(L"\x00C4ndert"), std::wstring::npos);
    }
    if (CodePageHolds(::GetOEMCP(), L"\x00C4\x00E4\x00D6\x00F6\x00DC\x00FC\x00DF")) {
        EXPECT_EQ(RunProgram(Console() + L" /lang de /?").out.find("ndert das Bild"), 1u);
    }
}

// A folder whose pictures take turns, run as the task runs it: Brisvane.com /next, beside a stand-in
// converter that tells which picture it was given. No rotation is left behind.
class Rotation : public LogonBackgroundTest {
protected:
    void SetUp() override {
        LogonBackgroundTest::SetUp();
        StopRotation();
    }
    void TearDown() override {
        StopRotation();
        LogonBackgroundTest::TearDown();
    }
    // The picture the run converted (its name), forgetting it for the next run; empty when none.
    static std::wstring Converted(const StandInProgram& standIn) {
        const std::vector<StandInProgram::Call> calls = standIn.Calls();
        EXPECT_LE(calls.size(), 1u);
        WIN32_FIND_DATAW data;
        UniqueFind find(::FindFirstFileW((standIn.program.Path() + L"library\\args.*.txt").c_str(), &data));
        for (bool more = static_cast<bool>(find); more; more = ::FindNextFileW(find.Get(), &data))
            ::DeleteFileW((standIn.program.Path() + L"library\\" + data.cFileName).c_str());
        if (calls.empty())
            return L"";
        const std::wstring& image = calls.front().image;
        return image.substr(image.find_last_of(L'\\') + 1);
    }
    static std::wstring Unended(const std::wstring& folder) { return folder.substr(0, folder.size() - 1); }
    // A folder of three pictures in three formats, with names that sort by their numbers, a text file
    // between them and a hidden one.
    static void FillFolder(const std::wstring& folder) {
        ::CopyFileW(Fixture(L"red.jpg").c_str(), (folder + L"2.jpg").c_str(), FALSE);
        ::CopyFileW(Fixture(L"small.png").c_str(), (folder + L"10.png").c_str(), FALSE);
        ::CopyFileW(Fixture(L"red.gif").c_str(), (folder + L"b.gif").c_str(), FALSE);
        WriteBytes(folder + L"a notes.txt", "Holiday 2026\n");
        WriteBytes(folder + L"Thumbs.db", "cache");
        ::SetFileAttributesW((folder + L"Thumbs.db").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    }
};

const std::string kSkipped = "a notes.txt is not a picture Brisvane can use: it was skipped.";

// /uninstall takes back all Brisvane wrote, on Windows 7 and on Windows 10: the stock picture back, the
// rotation's task, the event source, the copy in Program Files, the ProgramData folder and the registry
// key gone, the user's own pictures kept. Run again, it finds nothing left and says so with 0.
TEST_F(Rotation, UninstallTakesBackEverythingItWrote) {
    const TempFolder pictures(L"own pictures");
    FillFolder(pictures.Path());
    const std::wstring console = Console();
    for (const wchar_t* windows : {L"win7", L"win10"}) {
        SCOPED_TRACE(Narrow(windows));
        Reset();
        const TellsWindows tells(L"Brisvane.com", windows);
        const bool lockScreen = std::wstring(windows) == L"win10";
        const Ran applied = RunProgram(console + L" /apply " + Quoted(Fixture(L"red.jpg")));
        ASSERT_EQ(applied.code, 0u) << applied.err;
        const Ran rotating = RunProgram(console + L" /rotate " + Quoted(Unended(pictures.Path())));
        ASSERT_EQ(rotating.code, 0u) << rotating.err;
        ASSERT_TRUE(ReadRotationTask().exists);
        ASSERT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth\\Brisvane"));
        ASSERT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, EventSourceKey));
        ASSERT_TRUE(DirectoryExists(DataFolder()));
        ASSERT_TRUE(DirectoryExists(InstalledProgramFolder()));

        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run == 0 ? "first" : "again");
            const Ran removed = RunProgram(console + L" /uninstall");
            EXPECT_EQ(removed.code, 0u) << removed.out << removed.err;
            if (run == 0) {
                for (const std::wstring& part : {std::wstring(L"Removed: "), std::wstring(L"the event log source Brisvane"),
                                                 InstalledProgramFolder(), DataFolder(),
                                                 std::wstring(L"HKEY_LOCAL_MACHINE\\Software\\Quillmoth\\Brisvane")})
                    EXPECT_TRUE(Contains(removed.out, Narrow(part.back() == L'\\' ? Unended(part) : part)))
                        << Narrow(part) << " in\n" << removed.out;
            }
            EXPECT_FALSE(ReadRotationTask().exists);
            EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth"));
            EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, EventSourceKey));
            EXPECT_FALSE(DirectoryExists(DataFolder()));
            EXPECT_FALSE(DirectoryExists(InstalledProgramFolder()));
            if (lockScreen) {
                EXPECT_TRUE(ReadLockScreenState().picture.empty());
            } else {
                EXPECT_FALSE(FileExists(LogonBackgroundFile()));
                EXPECT_EQ(Switch().data, Dword(0));
            }
            for (const wchar_t* own : {L"2.jpg", L"10.png", L"b.gif"})
                EXPECT_TRUE(FileExists(pictures.Path() + own)) << Narrow(own);
        }
    }

    // A restore that cannot be done keeps the records and the folder that say what to put back, with the
    // restore's exit code; the next /uninstall finishes.
    Reset();
    ASSERT_EQ(RunProgram(console + L" /apply " + Quoted(Fixture(L"red.jpg"))).code, 0u);
    SetRawValue(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth\\Brisvane", L"cbxNotifyOnNewVersion", REG_DWORD, Dword(0));
    {
        const std::wstring key = LogonBackgroundKey;
        const UnopenableKeysBelow noSwitch(HKEY_LOCAL_MACHINE, key.substr(0, key.find_last_of(L'\\')), KEY_WOW64_64KEY);
        const Ran refused = RunProgram(console + L" /uninstall");
        EXPECT_EQ(refused.code, 7u) << refused.out << refused.err;
        EXPECT_TRUE(Contains(refused.err + refused.out, "stay, to finish when /uninstall runs again")) << refused.err;
        EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth\\Brisvane"));
        EXPECT_TRUE(DirectoryExists(DataFolder()));
    }
    const Ran finished = RunProgram(console + L" /uninstall");
    EXPECT_EQ(finished.code, 0u) << finished.out << finished.err;
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth"));
    EXPECT_FALSE(DirectoryExists(DataFolder()));
}

// The installer, silently under msiexec, as an administrator deploys it. Its program is the shipped
// 32-bit one, which the 64-bit build's tests cannot run.
class Installer : public Rotation {
protected:
    void SetUp() override {
        if (sizeof(void*) != 4)
            GTEST_SKIP() << "the installer's program is the 32-bit one";
        Rotation::SetUp();
        ASSERT_FALSE(Package().empty()) << "no installer in " << Narrow(GetProgramFolder()) << "dist";
    }
    // However a test ends, the next one in this prefix finds nothing installed.
    void TearDown() override {
        if (sizeof(void*) != 4)
            return;
        for (const std::wstring& package : {Package(L"newer\\"), Package()})
            if (!package.empty())
                Msiexec(L"/x " + Quoted(package));
        Rotation::TearDown();
    }
    // The installer make dist builds beside the zip (dist\Brisvane-<version>.msi), or the one of the next
    // version that the tests build (dist\newer\); empty when none.
    static std::wstring Package(const std::wstring& under = L"") {
        const std::wstring folder = GetProgramFolder() + L"dist\\" + under;
        WIN32_FIND_DATAW data;
        const UniqueFind find(::FindFirstFileW((folder + L"Brisvane-*.msi").c_str(), &data));
        return find ? folder + data.cFileName : L"";
    }
    static Ran Msiexec(const std::wstring& arguments) { return RunProgram(L"msiexec.exe " + arguments + L" /qn"); }
    // The values of the Add/Remove Programs entries named Brisvane, one string for each.
    static std::vector<std::wstring> Entries(const wchar_t* value) {
        const std::wstring uninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
        std::vector<std::wstring> found;
        UniqueKey entries;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, uninstall.c_str(), 0, KEY_READ, entries.Receive()) != ERROR_SUCCESS)
            return found;
        wchar_t name[256];
        for (DWORD i = 0, length = 256; ::RegEnumKeyExW(entries.Get(), i, name, &length, nullptr, nullptr, nullptr,
                                                        nullptr) == ERROR_SUCCESS;
             ++i, length = 256) {
            if (ReadRawValue(HKEY_LOCAL_MACHINE, uninstall + name, L"DisplayName").data != TextData(L"Brisvane"))
                continue;
            const std::string data = ReadRawValue(HKEY_LOCAL_MACHINE, uninstall + name, value).data;
            const std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
            found.push_back(text.substr(0, text.find(L'\0')));
        }
        return found;
    }
    // Wine puts the Start menu's shortcut in the user's Start menu, Windows in every user's.
    static bool Shortcut() {
        wchar_t common[MAX_PATH] = {}, own[MAX_PATH] = {};
        ::SHGetFolderPathW(nullptr, CSIDL_COMMON_PROGRAMS, nullptr, 0, common);
        ::SHGetFolderPathW(nullptr, CSIDL_PROGRAMS, nullptr, 0, own);
        return FileExists(std::wstring(common) + L"\\Brisvane.lnk") || FileExists(std::wstring(own) + L"\\Brisvane.lnk");
    }
    // The program's files, installed as the build made them.
    static void ExpectInstalledFiles() {
        const std::wstring folder = InstalledProgramFolder();
        BOOL wow64 = FALSE;
        ::IsWow64Process(::GetCurrentProcess(), &wow64);
        if (wow64) { // a 32-bit program on 64-bit Windows
            EXPECT_NE(folder.find(L"\\Program Files (x86)\\"), std::wstring::npos) << Narrow(folder);
        }
        for (const wchar_t* file : {L"Brisvane.exe", L"Brisvane.com", L"library\\convert.exe", L"library\\policy.xml",
                                    L"PolicyDefinitions\\Brisvane.admx", L"PolicyDefinitions\\en-US\\Brisvane.adml"})
            EXPECT_EQ(ReadBytes(folder + file), ReadBytes(GetProgramFolder() + file)) << Narrow(file);
        // The template's texts in every other language too, each in its culture's folder.
        for (const wchar_t* culture : {L"de-DE", L"fr-FR", L"es-ES", L"it-IT", L"pt-BR", L"nl-NL", L"pl-PL", L"ru-RU",
                                       L"tr-TR", L"ja-JP", L"zh-CN", L"ko-KR"}) {
            const std::wstring file = L"PolicyDefinitions\\" + std::wstring(culture) + L"\\Brisvane.adml";
            EXPECT_FALSE(ReadBytes(folder + file).empty()) << Narrow(file);
            EXPECT_EQ(ReadBytes(folder + file), ReadBytes(GetProgramFolder() + file)) << Narrow(file);
        }
        for (const wchar_t* file : {L"ReadMe.txt", L"library\\LICENSE.txt"})
            EXPECT_TRUE(FileExists(folder + file)) << Narrow(file);
        EXPECT_TRUE(Shortcut());
        // The task that applies the Group Policy, made for the installed program.
        EXPECT_TRUE(ReadTask(PolicyTask).exists);
        EXPECT_EQ(ReadRawValue(HKEY_LOCAL_MACHINE, AppliedPolicyKey, L"TaskProgram").data,
                  TextData(folder + L"Brisvane.com"));
        // The update notice leads it to the installer.
        EXPECT_TRUE(InstalledByTheInstaller(folder + L"Brisvane.exe"));
    }
    // Nothing of Brisvane's left but the user's own pictures.
    static void ExpectAllTakenBack(const std::wstring& pictures) {
        const std::wstring folder = InstalledProgramFolder();
        EXPECT_FALSE(DirectoryExists(folder.substr(0, folder.rfind(L'\\', folder.size() - 2)))); // the maker's too
        EXPECT_FALSE(Shortcut());
        EXPECT_TRUE(Entries(L"Publisher").empty());
        EXPECT_FALSE(ReadRotationTask().exists);
        EXPECT_FALSE(ReadTask(PolicyTask).exists);
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth"));
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, EventSourceKey));
        EXPECT_FALSE(DirectoryExists(DataFolder()));
        EXPECT_FALSE(FileExists(LogonBackgroundFile()));
        EXPECT_TRUE(ReadLockScreenState().picture.empty());
        for (const wchar_t* file : {L"2.jpg", L"10.png", L"b.gif"})
            EXPECT_TRUE(FileExists(pictures + file)) << Narrow(file);
    }
};

// Installed: the program in Program Files with its Start menu shortcut and its Add/Remove Programs entry;
// the installed program installs a picture and its rotation runs it, with no second copy; the removal
// takes back all it wrote and leaves the user's pictures.
TEST_F(Installer, PutsBrisvaneInProgramFilesAndItsRemovalTakesAllBack) {
    const TempFolder pictures(L"own pictures");
    FillFolder(pictures.Path());
    const Ran installed = Msiexec(L"/i " + Quoted(Package()));
    ASSERT_EQ(installed.code, 0u) << installed.err;
    ExpectInstalledFiles();
    EXPECT_EQ(Entries(L"Publisher"), std::vector<std::wstring>{L"Quillmoth"});
    EXPECT_EQ(Entries(L"DisplayVersion"), std::vector<std::wstring>{L"1.0.0.0"});
    EXPECT_EQ(Entries(L"URLInfoAbout"), std::vector<std::wstring>{L"https://www.quillmoth.com/brisvane/"});
    const std::vector<std::wstring> size = Entries(L"Size"); // in kilobytes, as Windows also counts them
    ASSERT_EQ(size.size(), 1u);
    EXPECT_GT(_wtoi(size.front().c_str()), 1000) << Narrow(size.front());
    // The update notice leads the unpacked copy to the zip.
    EXPECT_FALSE(InstalledByTheInstaller(GetProgramFolder() + L"Brisvane.exe"));

    const std::wstring folder = InstalledProgramFolder();
    const std::wstring console = Quoted(folder + L"Brisvane.com");
    const Ran applied = RunProgram(console + L" /apply " + Quoted(Fixture(L"red.jpg")));
    EXPECT_EQ(applied.code, 0u) << applied.err;
    EXPECT_TRUE(FileExists(LogonBackgroundFile()));
    const Ran rotating = RunProgram(console + L" /rotate " + Quoted(Unended(pictures.Path())));
    EXPECT_EQ(rotating.code, 0u) << rotating.err;
    EXPECT_EQ(ReadRotation().program, folder + L"Brisvane.com"); // the installed program itself
    EXPECT_EQ(ReadBytes(folder + L"Brisvane.com"), ReadBytes(GetProgramFolder() + L"Brisvane.com"));

    const Ran removed = Msiexec(L"/x " + Quoted(Package()));
    EXPECT_EQ(removed.code, 0u) << removed.err;
    ExpectAllTakenBack(pictures.Path());
}

// On Windows 10, with the lock screen picture and the rotation set: the next version installs over the
// first in place, one entry, the files there, the settings, the picture and the rotation kept; the first
// over it is refused; the removal then takes back all of it.
TEST_F(Installer, ANewerVersionReplacesTheOlderAndKeepsWhatWasSet) {
    const std::wstring newer = Package(L"newer\\");
    ASSERT_FALSE(newer.empty()) << "no installer of the next version";
    const TellsWindows windows10(L"Brisvane.com", L"win10");
    const TempFolder pictures(L"own pictures");
    FillFolder(pictures.Path());
    ASSERT_EQ(Msiexec(L"/i " + Quoted(Package())).code, 0u);
    const std::wstring console = Quoted(InstalledProgramFolder() + L"Brisvane.com");
    ASSERT_EQ(RunProgram(console + L" /apply " + Quoted(Fixture(L"red.jpg"))).code, 0u);
    ASSERT_EQ(RunProgram(console + L" /rotate " + Quoted(Unended(pictures.Path())) + L" /shuffle").code, 0u);
    const std::wstring picture = ReadLockScreenState().picture;
    ASSERT_FALSE(picture.empty());
    const RotationRecord rotation = ReadRotation();
    // A setting of the user's, as Settings stores it.
    SetRawValue(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth\\Brisvane", L"cbxNotifyOnNewVersion", REG_DWORD, Dword(0));

    const Ran upgraded = Msiexec(L"/i " + Quoted(newer));
    EXPECT_EQ(upgraded.code, 0u) << upgraded.err;
    const std::wstring version = newer.substr(newer.rfind(L"Brisvane-") + 9, newer.size() - newer.rfind(L"Brisvane-") - 13);
    EXPECT_EQ(Entries(L"DisplayVersion"), std::vector<std::wstring>{version});
    ExpectInstalledFiles();
    EXPECT_EQ(ReadLockScreenState().picture, picture);
    EXPECT_TRUE(FileExists(picture));
    EXPECT_EQ(ReadRotation().folder, rotation.folder);
    EXPECT_TRUE(ReadRotation().order == rotation.order);
    EXPECT_TRUE(ReadRotationTask().exists);
    EXPECT_EQ(ReadRawValue(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth\\Brisvane", L"cbxNotifyOnNewVersion").data, Dword(0));

    // Its sentence is the package's (scripts/dist reads it back): Wine's msiexec logs none.
    EXPECT_NE(Msiexec(L"/i " + Quoted(Package())).code, 0u);
    EXPECT_EQ(Entries(L"DisplayVersion"), std::vector<std::wstring>{version});
    EXPECT_EQ(ReadLockScreenState().picture, picture);

    const Ran removed = Msiexec(L"/x " + Quoted(newer));
    EXPECT_EQ(removed.code, 0u) << removed.err;
    ExpectAllTakenBack(pictures.Path());
}

// By name, and shuffled: every picture once a round, the text file skipped and said once a round, the
// task registered for this program and gone after /rotate off.
// A stop whose record the registry will not remove (a key below it holds it there) says so and fails:
// the record would still show a rotation that no task runs.
TEST_F(Rotation, AStopWhoseRecordStaysSaysSo) {
    const std::wstring record = RotationKey;
    const std::wstring stays = L"The registry key HKEY_LOCAL_MACHINE\\" + record + L" could not be removed.";
    const struct {
        const char* what;
        const wchar_t* folder; // the record's, or none
        std::wstring text;
    } cases[] = {
        {"a rotation that was on", L"C:\\Pictures", L"The logon picture no longer changes at each sign-in.\n" + stays},
        {"a record without a folder", nullptr, stays},
    };
    for (const auto& c : cases) {
        SetRawValue(HKEY_LOCAL_MACHINE, record + L"\\Held", L"v", REG_DWORD, Dword(1));
        if (c.folder)
            SetRawValue(HKEY_LOCAL_MACHINE, record, L"Folder", REG_SZ, TextData(c.folder));
        const UserMessage stopped = StopRotation();
        EXPECT_EQ(stopped.text, c.text) << c.what;
        EXPECT_EQ(stopped.outcome, Outcome::RegistryError) << c.what;
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, record.c_str());
    }
}

TEST_F(Rotation, EveryPictureComesOnceARound) {
    const TempFolder pictures(L"rotation");
    FillFolder(pictures.Path());
    const ConsoleWithStandIn standIn("1000", true);
    const std::wstring console = Console(standIn.program.Path());
    for (const bool shuffled : {false, true}) {
        SCOPED_TRACE(shuffled ? "shuffled" : "by name");
        // cmd takes the quote after a closing backslash for one inside the argument, which then runs on
        // to the end of the line: the folder comes without that backslash before a switch.
        const Ran rotate = shuffled ? RunProgram(console + L" /rotate " + Quoted(Unended(pictures.Path())) + L" /shuffle")
                                    : RunProgram(console + L" /rotate " + Quoted(pictures.Path()));
        ASSERT_EQ(rotate.code, 0u) << rotate.err;
        EXPECT_TRUE(Contains(rotate.out, "The logon picture will change at each sign-in, to the next picture of the "
                                         "folder " + Narrow(Unended(pictures.Path())) +
                                         (shuffled ? " (shuffled)" : " (by name)")))
            << rotate.out;
        const RotationTaskState task = ReadRotationTask();
        EXPECT_TRUE(task.exists) << Narrow(task.error);
        // Not the program where it was unpacked, which others may change, but a copy in Program Files.
        EXPECT_EQ(ReadRotation().program, InstalledTaskProgram());
        if (!task.program.empty()) { // where the Task Scheduler tells it
            EXPECT_NE(Narrow(task.program).find(Narrow(InstalledTaskProgram())), std::string::npos) << Narrow(task.program);
        }
        for (const wchar_t* file : {L"Brisvane.com", L"library\\convert.exe", L"library\\policy.xml"})
            EXPECT_EQ(ReadBytes(InstalledProgramFolder() + file), ReadBytes(standIn.program.Path() + file)) << Narrow(file);
        std::vector<std::wstring> shown;
        int skips = 0;
        for (int run = 0; run < 4; ++run) {
            const Ran next = RunProgram(console + L" /next");
            EXPECT_EQ(next.code, 0u) << next.err;
            shown.push_back(Converted(standIn));
            EXPECT_TRUE(Contains(next.out, "The logon picture is now " + Narrow(shown.back()))) << next.out;
            skips += Contains(next.out, kSkipped);
        }
        // A round holds each picture once, and the next starts with another; by name, in the order of the
        // numbers in the names, the text file said once on the way.
        std::vector<std::wstring> round(shown.begin(), shown.begin() + 3);
        if (!shuffled) {
            EXPECT_EQ(shown, (std::vector<std::wstring>{L"2.jpg", L"10.png", L"b.gif", L"2.jpg"}));
            EXPECT_EQ(skips, 1);
        }
        std::sort(round.begin(), round.end());
        EXPECT_EQ(round, (std::vector<std::wstring>{L"10.png", L"2.jpg", L"b.gif"}));
        EXPECT_NE(shown[3], shown[2]) << "shown twice in a row";
        EXPECT_GE(skips, 1) << "the text file is said each round";
        EXPECT_LE(skips, 2);
    }
    // What comes next is told, and what was last shown.
    const Ran status = RunProgram(console + L" /status");
    EXPECT_TRUE(Contains(status.out, "Rotation: Changes at each sign-in, from " +
                                         Narrow(Unended(pictures.Path())) +
                                         " (shuffled); next: " + Narrow(ReadRotation().next)))
        << status.out;
    EXPECT_TRUE(Contains(status.out, ": The logon picture is now " + Narrow(ReadRotation().last))) << status.out;
    // The program it was started from replaced: the task runs what it ran, unchanged.
    const std::string copied = ReadBytes(InstalledTaskProgram());
    WriteBytes(standIn.program.Path() + L"Brisvane.com", "someone else's program");
    EXPECT_TRUE(Contains(RunProgram(Console() + L" /status").out, "The task runs " + Narrow(InstalledTaskProgram()) + "."));
    EXPECT_EQ(ReadBytes(InstalledTaskProgram()), copied);
    // The task's program deleted: the task can only fail, which is said.
    ASSERT_TRUE(::DeleteFileW(InstalledTaskProgram().c_str()));
    EXPECT_TRUE(Contains(RunProgram(Console() + L" /status").out,
                         "The task runs " + Narrow(InstalledTaskProgram()) +
                             ", which is no longer there: press OK in Settings to copy this program there again."));
    const Ran off = RunProgram(Console() + L" /rotate off");
    EXPECT_EQ(off.code, 0u);
    EXPECT_EQ(off.out, "The logon picture no longer changes at each sign-in.\r\n");
    EXPECT_FALSE(ReadRotationTask().exists);
    EXPECT_TRUE(ReadRotation().folder.empty());
    EXPECT_FALSE(Contains(RunProgram(Console() + L" /status").out, "Rotation:"));
}

// A folder with nothing to show keeps the installed picture and ends with its own code; a conversion that
// fails keeps it whole, and the next run goes on with the picture after.
TEST_F(Rotation, NothingToShowOrAFailureKeepsThePicture) {
    const TempFolder pictures(L"rotation");
    FillFolder(pictures.Path());
    const ConsoleWithStandIn standIn("1000", true);
    const std::wstring console = Console(standIn.program.Path());
    ASSERT_EQ(RunProgram(console + L" /rotate " + Quoted(pictures.Path())).code, 0u);
    PutOldBackground();
    // The converter's JPEG too big for the logon screen.
    WriteBytes(standIn.program.Path() + L"library\\standin.txt", "256001");
    const Ran failed = RunProgram(console + L" /next");
    EXPECT_EQ(failed.code, 5u);
    EXPECT_EQ(failed.err, "2.jpg: The converted image file is too big, the limit is 256 KB. Next: 10.png.\r\n");
    ExpectOldBackgroundKept();
    EXPECT_EQ(Converted(standIn), L"2.jpg");

    const std::wstring folder = Unended(pictures.Path());
    const struct {
        const char* what;
        std::function<void()> prepare;
        std::string said;
    } cases[] = {
        {"no picture left", [&] { for (const wchar_t* n : {L"2.jpg", L"10.png", L"b.gif"}) ::DeleteFileW((pictures.Path() + n).c_str()); },
         "The folder " + Narrow(folder) + " holds no picture Brisvane can use: the logon picture stays as it is.\r\n" +
             kSkipped},
        {"empty", [&] { ::DeleteFileW((pictures.Path() + L"a notes.txt").c_str()); },
         "The folder " + Narrow(folder) + " holds no picture Brisvane can use: the logon picture stays as it is."},
        {"gone", [&] { TempFolder::RemoveTree(pictures.Path()); },
         "The folder " + Narrow(folder) + " cannot be reached: the logon picture stays as it is."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        const Ran ran = RunProgram(console + L" /next");
        EXPECT_EQ(ran.code, 12u);
        EXPECT_EQ(ran.err, c.said + "\r\n");
        EXPECT_EQ(Converted(standIn), L"");
        ExpectOldBackgroundKept();
    }
    // Without a folder set, the same code, and nothing is touched.
    ASSERT_EQ(RunProgram(console + L" /rotate off").code, 0u);
    const Ran unset = RunProgram(console + L" /next");
    EXPECT_EQ(unset.code, 12u);
    ExpectOldBackgroundKept();
}

// A run whose settings cannot be read changes nothing and leaves its line in the event log, where an
// administrator looks for what ran unattended: Wine shows it in its trace of the calls, which
// CommandLine.NextWithoutItsSettingsWritesItsLine reads.
TEST_F(Rotation, ARunThatCannotReadItsSettingsLeavesItsLine) {
    const TempFolder pictures(L"rotation");
    FillFolder(pictures.Path());
    const ConsoleWithStandIn standIn("1000", true);
    const std::wstring console = Console(standIn.program.Path());
    ASSERT_EQ(RunProgram(console + L" /rotate " + Quoted(pictures.Path())).code, 0u);
    PutOldBackground();
    const ValueKeptAsItWas kept(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth\\Brisvane", L"cbxNotifyOnNewVersion");
    SetRawValue(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth\\Brisvane", L"cbxNotifyOnNewVersion", REG_SZ, TextData(L"x"));
    const Ran ran = RunProgram(console + L" /next");
    EXPECT_EQ(ran.code, 7u) << ran.err;
    EXPECT_TRUE(Contains(ran.err, "Invalid data type for 'cbxNotifyOnNewVersion'")) << ran.err;
    EXPECT_EQ(Converted(standIn), L"");
    ExpectOldBackgroundKept();
}

// Restore takes the stock picture back and stops the rotation, and says both; a folder that does not
// exist or holds no picture starts none, and neither does a rotation whose record cannot be written.
TEST_F(Rotation, RestoreStopsItAndAFolderWithoutPicturesStartsNone) {
    const TempFolder pictures(L"rotation");
    FillFolder(pictures.Path());
    ASSERT_EQ(RunProgram(Console() + L" /rotate " + Quoted(Unended(pictures.Path())) + L" /shuffle").code, 0u);
    ASSERT_TRUE(ReadRotationTask().exists);
    const Ran restored = RunProgram(Console() + L" /restore");
    EXPECT_EQ(restored.code, 0u);
    EXPECT_EQ(restored.out, kRestored + "\r\nThe logon picture no longer changes at each sign-in.\r\n");
    EXPECT_FALSE(ReadRotationTask().exists);
    EXPECT_TRUE(ReadRotation().folder.empty());
    // Restore without a rotation says only what it did.
    EXPECT_EQ(RunProgram(Console() + L" /restore").out, kRestored + "\r\n");

    const TempFolder texts(L"texts");
    WriteBytes(texts.Path() + L"notes.txt", "no picture");
    for (const std::wstring& folder : {texts.Path(), pictures.Path() + L"missing"}) {
        SCOPED_TRACE(Narrow(folder));
        const Ran ran = RunProgram(Console() + L" /rotate " + Quoted(folder));
        EXPECT_EQ(ran.code, 12u);
        EXPECT_TRUE(Contains(ran.err, "The folder ")) << ran.err;
        EXPECT_FALSE(ReadRotationTask().exists);
        EXPECT_TRUE(ReadRotation().folder.empty());
    }
    // Without its record the task would find no folder: none is made, and the run says why.
    {
        const UnopenableKeysBelow noRecord(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth\\Brisvane");
        const Ran ran = RunProgram(Console() + L" /rotate " + Quoted(Unended(pictures.Path())));
        EXPECT_EQ(ran.code, 7u) << ran.out << ran.err;
        EXPECT_TRUE(Contains(ran.err, "The rotation's record could not be written to the registry key "
                                      "HKEY_LOCAL_MACHINE\\Software\\Quillmoth\\Brisvane\\Rotation."))
            << ran.err;
        EXPECT_FALSE(ReadRotationTask().exists);
    }
}

// Windows 10 and 11: the lock screen of every user. Brisvane.com runs as the Windows the prefix is told
// for it; every test starts and ends with nothing of the lock screen's set.
class LockScreen : public LogonBackgroundTest {
protected:
    void SetUp() override {
        LogonBackgroundTest::SetUp();
        Clear();
    }
    void TearDown() override {
        Clear();
        LogonBackgroundTest::TearDown();
    }
    void Clear() {
        windows_.reset();
        UniqueKey k;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                            KEY_ALL_ACCESS | KEY_WOW64_64KEY, k.Receive()) == ERROR_SUCCESS)
            ::RegDeleteTreeW(k.Get(), L"PersonalizationCSP");
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, LockScreenRecordKey);
        ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, PersonalizationPolicyKey, PolicyPictureValue);
        ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, SignInPolicyKey, SharpSignInValue);
        TempFolder::RemoveTree(LockScreenPicturesFolder());
    }
    // The Windows Brisvane.com is told it runs on: "win7", "win81", "win10", "win11".
    void RunsOn(const wchar_t* version) {
        windows_.reset();
        windows_.emplace(L"Brisvane.com", version);
    }
    static RawValue Value(const wchar_t* name) {
        return ReadRawValue(HKEY_LOCAL_MACHINE, LockScreenKey, name, KEY_WOW64_64KEY);
    }
    // The picture the values name, or empty.
    static std::wstring Picture() {
        const RawValue path = Value(LockScreenPathValue);
        return path.type == REG_SZ ? std::wstring(reinterpret_cast<const wchar_t*>(path.data.data())) : L"";
    }
    static std::vector<std::wstring> PicturesInFolder() {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        UniqueFind find(::FindFirstFileW((LockScreenPicturesFolder() + L"*.jpg").c_str(), &found));
        for (bool more = static_cast<bool>(find); more; more = ::FindNextFileW(find.Get(), &found))
            names.push_back(LockScreenPicturesFolder() + found.cFileName);
        return names;
    }
    std::optional<TellsWindows> windows_;
};

const std::string kLockScreenSaved = "The new lock screen picture has been saved: the lock screen and the sign-in "
                                     "screen of every user will show it. Press Windows+L to see it.";
const std::string kLockScreenRestored = "The lock screen picture set by Brisvane has been removed: the lock screen "
                                        "is again each user's own choice in Settings.";

// Apply sets the three values in the 64-bit view to a JPEG of the screen's size under a name of its own;
// a second apply takes a new name and removes the first; restore takes back all of it, and only it.
TEST_F(LockScreen, ApplySetsThePictureForEveryUserAndRestoreTakesItBack) {
    for (const wchar_t* version : {L"win10", L"win11"}) {
        SCOPED_TRACE(Narrow(version));
        RunsOn(version);
        const Ran first = RunProgram(Console() + L" /apply " + Quoted(Fixture(L"circle.png")) + L" /fill");
        EXPECT_EQ(first.code, 0u) << first.err;
        EXPECT_EQ(first.out, kLockScreenSaved + "\r\n");
        const std::wstring picture = Picture();
        ASSERT_FALSE(picture.empty());
        EXPECT_EQ(picture.rfind(LockScreenPicturesFolder(), 0), 0u) << Narrow(picture);
        EXPECT_EQ(Value(LockScreenUrlValue).data, Value(LockScreenPathValue).data);
        EXPECT_EQ(Value(LockScreenStatusValue).data, Dword(1));
        const SIZE screen = PrimaryScreenPixels();
        EXPECT_EQ(PictureSize(picture), std::make_pair(static_cast<int>(screen.cx), static_cast<int>(screen.cy)));
        EXPECT_EQ(ReadBytes(picture).substr(0, 3), "\xFF\xD8\xFF");
        // The Windows 7 places stay as they were.
        EXPECT_FALSE(Switch().exists);
        EXPECT_FALSE(FileExists(LogonBackgroundFile()));

        const Ran status = RunProgram(Console() + L" /status");
        EXPECT_EQ(status.code, 0u);
        EXPECT_TRUE(Contains(status.out, "Lock screen picture: " + Narrow(picture))) << status.out;
        EXPECT_TRUE(Contains(status.out, "set by Brisvane")) << status.out;

        const Ran second = RunProgram(Console() + L" /apply " + Quoted(Fixture(L"small.png")));
        EXPECT_EQ(second.code, 0u) << second.err;
        EXPECT_NE(Picture(), picture);
        EXPECT_EQ(PicturesInFolder(), std::vector<std::wstring>{Picture()});

        const Ran restored = RunProgram(Console() + L" /restore");
        EXPECT_EQ(restored.code, 0u) << restored.err;
        EXPECT_EQ(restored.out, kLockScreenRestored + "\r\n");
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, LockScreenKey, KEY_WOW64_64KEY));
        EXPECT_TRUE(PicturesInFolder().empty());
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, LockScreenRecordKey));
    }
}

// /status /json on Windows 10: the lock screen picture Brisvane set, the same in Korean as in English.
TEST_F(LockScreen, StatusJsonTellsThePictureBrisvaneSet) {
    RunsOn(L"win10");
    ASSERT_EQ(RunProgram(Console() + L" /apply " + Quoted(Fixture(L"small.png"))).code, 0u);
    const Ran english = RunProgram(Console() + L" /status /json");
    const Ran korean = RunProgram(Console() + L" /lang ko /status /json");
    EXPECT_EQ(english.code, 0u);
    EXPECT_EQ(korean.code, 0u);
    EXPECT_EQ(korean.out, english.out);
    const std::optional<JsonValue> read = JsonReader::Parse(english.out);
    ASSERT_TRUE(read) << english.out;
    EXPECT_EQ(Keys(*read), kStatusKeys);
    EXPECT_EQ(TextOf(read->Member(L"target")), L"windows10-lock-screen");
    EXPECT_EQ(TextOf(read->Member(L"picture")), Picture());
    EXPECT_EQ(TextOf(read->Member(L"setBy")), L"brisvane");
    EXPECT_EQ(TextOf(read->Member(L"switch")), L"(true)");
    const JsonValue* size = read->Member(L"size");
    ASSERT_TRUE(size && size->Member(L"width"));
    EXPECT_EQ(size->Member(L"width")->number, static_cast<double>(PrimaryScreenPixels().cx));
}

// On Windows 10 and 11 each run of the task sets the lock screen picture, as Apply does there; Restore
// takes it back and stops the rotation.
TEST_F(LockScreen, TheRotationChangesTheLockScreenPicture) {
    const struct NoRotationLeft {
        ~NoRotationLeft() { StopRotation(); }
    } noRotationLeft;
    RunsOn(L"win10");
    const TempFolder pictures(L"rotation");
    ::CopyFileW(Fixture(L"red.jpg").c_str(), (pictures.Path() + L"a.jpg").c_str(), FALSE);
    ::CopyFileW(Fixture(L"small.png").c_str(), (pictures.Path() + L"b.png").c_str(), FALSE);
    ASSERT_EQ(RunProgram(Console() + L" /rotate " + Quoted(pictures.Path())).code, 0u);
    std::wstring was;
    for (const char* name : {"a.jpg", "b.png"}) {
        SCOPED_TRACE(name);
        const Ran next = RunProgram(Console() + L" /next");
        EXPECT_EQ(next.code, 0u) << next.err;
        EXPECT_TRUE(Contains(next.out, std::string("The logon picture is now ") + name)) << next.out;
        EXPECT_NE(Picture(), was);
        EXPECT_EQ(ReadBytes(Picture()).substr(0, 3), "\xFF\xD8\xFF");
        EXPECT_EQ(Value(LockScreenStatusValue).data, Dword(1));
        was = Picture();
    }
    const Ran restored = RunProgram(Console() + L" /restore");
    EXPECT_EQ(restored.code, 0u) << restored.err;
    EXPECT_EQ(restored.out, kLockScreenRestored + "\r\nThe logon picture no longer changes at each sign-in.\r\n");
    EXPECT_EQ(Picture(), L"");
    EXPECT_TRUE(ReadRotation().folder.empty());
}

// A failed apply leaves the picture set before, its file and its values as they were, and no new file.
TEST_F(LockScreen, FailedApplyKeepsThePreviousPicture) {
    RunsOn(L"win10");
    ASSERT_EQ(RunProgram(Console() + L" /apply " + Quoted(Fixture(L"small.png"))).code, 0u);
    const std::wstring picture = Picture();
    const std::string bytes = ReadBytes(picture);
    const Ran failed = RunProgram(Console() + L" /apply " + Quoted(Fixture(L"notimage.png")));
    EXPECT_EQ(failed.code, 4u);
    EXPECT_TRUE(Contains(failed.err, "Failed to convert the image to JPG format in temp folder.")) << failed.err;
    EXPECT_EQ(Picture(), picture);
    EXPECT_EQ(Value(LockScreenStatusValue).data, Dword(1));
    EXPECT_EQ(ReadBytes(picture), bytes);
    EXPECT_EQ(PicturesInFolder(), std::vector<std::wstring>{picture});
}

// An organisation's policy is told of, and never touched; the sharp sign-in value is written for /sharp
// and taken back for /blur and by restore, where Brisvane wrote it, and only there.
TEST_F(LockScreen, PoliciesAreToldOfAndOnlyBrisvanesSharpValueComesAndGoes) {
    RunsOn(L"win10");
    const std::wstring policyPicture = L"C:\\Corporate\\lock.jpg";
    SetRawValue(HKEY_LOCAL_MACHINE, PersonalizationPolicyKey, PolicyPictureValue, REG_SZ, TextData(policyPicture));
    const Ran applied = RunProgram(Console() + L" /apply " + Quoted(Fixture(L"small.png")) + L" /sharp");
    EXPECT_EQ(applied.code, 0u) << applied.err;
    EXPECT_TRUE(Contains(applied.out, "(LockScreenImage) sets the lock screen picture to C:\\Corporate\\lock.jpg"))
        << applied.out;
    EXPECT_EQ(ReadRawValue(HKEY_LOCAL_MACHINE, SignInPolicyKey, SharpSignInValue).data, Dword(1));
    const Ran blurred = RunProgram(Console() + L" /apply " + Quoted(Fixture(L"small.png")) + L" /blur");
    EXPECT_EQ(blurred.code, 0u) << blurred.err;
    EXPECT_FALSE(ReadRawValue(HKEY_LOCAL_MACHINE, SignInPolicyKey, SharpSignInValue).exists);

    // Set by someone else: /blur and restore leave it.
    SetRawValue(HKEY_LOCAL_MACHINE, SignInPolicyKey, SharpSignInValue, REG_DWORD, Dword(1));
    EXPECT_EQ(RunProgram(Console() + L" /apply " + Quoted(Fixture(L"small.png")) + L" /blur").code, 0u);
    const Ran restored = RunProgram(Console() + L" /restore");
    EXPECT_EQ(restored.code, 0u) << restored.err;
    EXPECT_TRUE(Contains(restored.out, "C:\\Corporate\\lock.jpg")) << restored.out;
    EXPECT_EQ(ReadRawValue(HKEY_LOCAL_MACHINE, SignInPolicyKey, SharpSignInValue).data, Dword(1));
    EXPECT_TRUE(ReadRawValue(HKEY_LOCAL_MACHINE, PersonalizationPolicyKey, PolicyPictureValue).exists);
}

// Windows 8.1 is not served: apply and restore say so with their own code and change nothing; Windows 7
// writes nothing of the lock screen's.
TEST_F(LockScreen, Windows81IsNotServedAndWindows7WritesNoLockScreen) {
    RunsOn(L"win81");
    PutOldBackground();
    for (const wchar_t* command : {L" /apply ", L" /restore"}) {
        const Ran ran = RunProgram(Console() + command +
                                   (std::wstring(command) == L" /apply " ? Quoted(Fixture(L"small.png")) : L""));
        EXPECT_EQ(ran.code, 11u);
        EXPECT_TRUE(Contains(ran.err, "Windows 8 or 8.1")) << ran.err;
        ExpectOldBackgroundKept();
    }
    RunsOn(L"win7");
    EXPECT_EQ(RunProgram(Console() + L" /apply " + Quoted(Fixture(L"small.png"))).code, 0u);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, LockScreenKey, KEY_WOW64_64KEY));
    WIN32_FIND_DATAW found;
    EXPECT_FALSE(UniqueFind(::FindFirstFileW((LockScreenPicturesFolder() + L"LockScreen-*").c_str(), &found)));
}

} // namespace
