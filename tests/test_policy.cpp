// Brisvane managed by Group Policy, as an administrator meets it: policies set in the registry as the
// administrative template writes them, Brisvane.com /policy run as the installer's task runs it, and
// what the machine holds and the commands say afterwards.
#include "background/LockScreen.h"
#include "tests/LogonBackgroundTest.h"
#include "tests/PolicyTemplate.h"
#include "tests/PolicyTest.h"
#include "tests/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }
std::wstring Console(const std::wstring& folder = GetProgramFolder()) { return Quoted(folder + L"Brisvane.com"); }
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A program folder of its own: Brisvane.com beside a stand-in converter that records each run.
struct ConsoleWithStandIn : StandInProgram {
    ConsoleWithStandIn() : StandInProgram("1000", L"policy-program", true) {
        ::CopyFileW((GetProgramFolder() + L"Brisvane.com").c_str(), (program.Path() + L"Brisvane.com").c_str(), FALSE);
        ::CopyFileW((GetProgramFolder() + L"library\\policy.xml").c_str(),
                    (program.Path() + L"library\\policy.xml").c_str(), FALSE);
    }
    // How many times the converter ran since the last call.
    size_t Runs() const {
        const size_t runs = Calls().size();
        WIN32_FIND_DATAW data;
        UniqueFind find(::FindFirstFileW((program.Path() + L"library\\args.*.txt").c_str(), &data));
        for (bool more = static_cast<bool>(find); more; more = ::FindNextFileW(find.Get(), &data))
            ::DeleteFileW((program.Path() + L"library\\" + data.cFileName).c_str());
        return runs;
    }
};

// Every test starts with no policy and nothing applied for one, and leaves it so.
class GroupPolicy : public LogonBackgroundTest {
protected:
    void SetUp() override {
        LogonBackgroundTest::SetUp();
        Clear();
    }
    void TearDown() override {
        Clear();
        LogonBackgroundTest::TearDown();
    }
    static void Clear() {
        ClearGroupPolicy();
        StopRotation();
    }
    static void SetPolicy(const wchar_t* name, DWORD type, const std::string& data) {
        GroupPolicies::Set(name, type, data);
    }
    static void RemovePolicy(const wchar_t* name) { GroupPolicies::Remove(name); }
};

// A run with nothing new starts no converter; each thing the picture depends on makes it again (the
// screen's size: GroupPolicyScreens.PictureOnAShareIsMadeForEachScreen); the policy removed takes back
// what it set, and only once.
TEST_F(GroupPolicy, OnlyWhatChangedIsMadeAgainAndARemovedPolicyIsTakenBack) {
    const ConsoleWithStandIn standIn;
    const std::wstring console = Console(standIn.program.Path());
    const TempFolder pictures(L"policy-pictures");
    const std::wstring picture = pictures.Path() + L"logo.png";
    ::CopyFileW(Fixture(L"small.png").c_str(), picture.c_str(), FALSE);
    SetPolicy(policy::Picture, REG_SZ, TextData(picture));
    ASSERT_EQ(RunProgram(console + L" /policy").code, 0u);
    ASSERT_EQ(standIn.Runs(), 1u);

    // Two converters share the work of some: what counts is whether any ran.
    const struct {
        const char* change;
        std::function<void()> make;
        bool converts;
    } changes[] = {
        {"nothing", [] {}, false},
        {"the picture's bytes", [&] { ::CopyFileW(Fixture(L"red.gif").c_str(), picture.c_str(), FALSE); }, true},
        {"nothing again", [] {}, false},
        {"the placement", [] { SetPolicy(policy::Placement, REG_DWORD, Dword(2)); }, true},
        {"a picture for every screen shape", [] { SetPolicy(policy::AllShapes, REG_DWORD, Dword(1)); }, true},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        c.make();
        const Ran ran = RunProgram(console + L" /policy");
        EXPECT_EQ(ran.code, 0u) << ran.err;
        EXPECT_EQ(standIn.Runs() > 0, c.converts);
        if (!c.converts) {
            EXPECT_EQ(ran.out, "The picture the Group Policy sets is in place: nothing has changed since it was "
                               "applied.\r\n");
        }
    }
    EXPECT_EQ(Switch().data, Dword(1));

    RemovePolicy(policy::Picture);
    const Ran removed = RunProgram(console + L" /policy");
    EXPECT_EQ(removed.code, 0u) << removed.err;
    EXPECT_TRUE(Contains(removed.out, "No Group Policy sets the logon picture any more: the stock picture is back."))
        << removed.out;
    EXPECT_EQ(Switch().data, Dword(0));
    EXPECT_FALSE(FileExists(LogonBackgroundFile()));
    EXPECT_EQ(standIn.Runs(), 0u);
    // Taken back once: a picture the user puts there afterwards stays.
    PutOldBackground();
    const Ran again = RunProgram(console + L" /policy");
    EXPECT_EQ(again.code, 0u);
    EXPECT_EQ(again.out, "No Group Policy sets the logon picture.\r\n");
    ExpectOldBackgroundKept();
}

// A picture that cannot be read keeps the one there; GroupPolicy.UnreadablePictureWarnsInTheEventLog
// reads the warning this leaves in the event log.
TEST_F(GroupPolicy, UnreadablePictureKeepsTheCurrentOne) {
    const ConsoleWithStandIn standIn;
    PutOldBackground();
    SetPolicy(policy::Picture, REG_SZ, TextData(L"\\\\fileserver\\gone\\logo.jpg"));
    const Ran ran = RunProgram(Console(standIn.program.Path()) + L" /policy");
    EXPECT_EQ(ran.code, 2u);
    EXPECT_EQ(ran.err, "The picture the Group Policy sets, \\\\fileserver\\gone\\logo.jpg, cannot be read: the logon "
                       "picture stays as it is.\r\n");
    EXPECT_EQ(standIn.Runs(), 0u);
    ExpectOldBackgroundKept();
}

// What a policy decides, the commands leave: exit code 13 and the sentence, nothing changed.
TEST_F(GroupPolicy, CommandsThatAPolicyDecidesAreRefused) {
    const TempFolder pictures(L"policy-folder");
    ::CopyFileW(Fixture(L"red.jpg").c_str(), (pictures.Path() + L"a.jpg").c_str(), FALSE);
    const struct {
        const wchar_t* policy;
        DWORD type;
        std::string data;
        const wchar_t* command;
        const char* said;
    } cases[] = {
        {policy::Picture, REG_SZ, TextData(L"C:\\Corporate\\logo.jpg"), L" /apply ",
         "Your organisation sets the logon picture by Group Policy: Brisvane /apply is not used here."},
        {policy::Picture, REG_SZ, TextData(L"C:\\Corporate\\logo.jpg"), L" /restore", "Brisvane /restore is not used"},
        {policy::RotationFolder, REG_SZ, TextData(pictures.Path()), L" /rotate ", "Brisvane /rotate is not used"},
        {policy::RotationFolder, REG_SZ, TextData(pictures.Path()), L" /rotate off", "Brisvane /rotate is not used"},
        {policy::Picture, REG_SZ, TextData(L"C:\\Corporate\\logo.jpg"), L" /next", "Brisvane /next is not used"},
        {policy::AllShapes, REG_DWORD, Dword(0), L" /apply /allshapes ",
         "Your organisation's Group Policy sets what /allshapes would change: run Brisvane /apply without them."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        PutOldBackground();
        SetPolicy(c.policy, c.type, c.data);
        std::wstring command = c.command;
        if (command == L" /apply ")
            command += Quoted(Fixture(L"small.png"));
        else if (command == L" /rotate ")
            command += Quoted(pictures.Path());
        else if (command == L" /apply /allshapes ")
            command = L" /apply " + Quoted(Fixture(L"small.png")) + L" /allshapes";
        const Ran ran = RunProgram(Console() + command);
        EXPECT_EQ(ran.code, 13u) << ran.out << ran.err;
        EXPECT_TRUE(Contains(ran.err, c.said)) << ran.err;
        ExpectOldBackgroundKept();
        EXPECT_FALSE(ReadRotationTask().exists);
        RemovePolicy(c.policy);
    }
}

// The organisation's folder: each run shows its next picture, as the task runs it at each sign-in.
TEST_F(GroupPolicy, FolderOfTheOrganisationChangesThePictureAtEachRun) {
    const ConsoleWithStandIn standIn;
    const std::wstring console = Console(standIn.program.Path());
    const TempFolder pictures(L"policy-rotation");
    ::CopyFileW(Fixture(L"red.jpg").c_str(), (pictures.Path() + L"1.jpg").c_str(), FALSE);
    ::CopyFileW(Fixture(L"small.png").c_str(), (pictures.Path() + L"2.png").c_str(), FALSE);
    SetPolicy(policy::RotationFolder, REG_SZ, TextData(pictures.Path()));
    for (const char* shown : {"1.jpg", "2.png", "1.jpg"}) {
        const Ran ran = RunProgram(console + L" /policy");
        EXPECT_EQ(ran.code, 0u) << ran.err;
        EXPECT_TRUE(Contains(ran.out, std::string("The logon picture is now ") + shown)) << ran.out;
        EXPECT_EQ(standIn.Runs(), 1u);
    }
    RemovePolicy(policy::RotationFolder);
    const Ran removed = RunProgram(console + L" /policy");
    EXPECT_EQ(removed.code, 0u) << removed.err;
    EXPECT_EQ(Switch().data, Dword(0));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, PolicyRotationKey));
}

// Each policy of the administrative template, written to the registry as an editor writes it (its key,
// value names and types read from the template), with the effect its explanation promises; one policy
// at a time. The window's side of "Check for updates" is GuiPolicy's.
TEST_F(GroupPolicy, EachPolicyOfTheTemplateHasItsEffect) {
    const PolicyTemplate read = ReadPolicyTemplate();
    ASSERT_TRUE(read.error.empty()) << Narrow(read.error);
    const ConsoleWithStandIn standIn;
    const std::wstring console = Console(standIn.program.Path());
    const TempFolder pictures(L"policy-template");
    ::CopyFileW(Fixture(L"red.jpg").c_str(), (pictures.Path() + L"1.jpg").c_str(), FALSE);
    const std::wstring apply = console + L" /apply " + Quoted(Fixture(L"small.png"));
    // The pictures a run of the converter wrote, forgetting the run.
    const auto written = [&] {
        const std::vector<StandInProgram::Call> calls = standIn.Calls();
        size_t files = 0;
        for (const StandInProgram::Call& call : calls)
            files += call.written.size();
        standIn.Runs();
        return files;
    };
    const struct {
        const wchar_t* name;
        bool enabled;
        std::vector<std::wstring> texts; // the text elements' values, in order
        size_t item; // the enum elements' choice
        const wchar_t* windows;
        std::function<void()> effect;
    } rows[] = {
        {L"LogonPicture", true, {Fixture(L"red.jpg")}, 1, L"win7",
         [&] {
             EXPECT_EQ(RunProgram(console + L" /policy").code, 0u);
             EXPECT_EQ(Switch().data, Dword(1));
             EXPECT_EQ(RunProgram(apply).code, 13u);
             EXPECT_EQ(RunProgram(console + L" /restore").code, 13u);
         }},
        {L"PicturesForAllShapes", true, {}, 0, L"win7", [&] {
             EXPECT_EQ(RunProgram(apply).code, 0u);
             EXPECT_GT(written(), 1u);
         }},
        {L"PicturesForAllShapes", false, {}, 0, L"win7", [&] {
             EXPECT_EQ(RunProgram(apply + L" /allshapes").code, 13u);
             EXPECT_EQ(RunProgram(apply).code, 0u);
             EXPECT_EQ(written(), 1u);
         }},
        {L"SharpSignIn", true, {}, 0, L"win10", [&] {
             EXPECT_EQ(RunProgram(apply).code, 0u);
             EXPECT_EQ(ReadRawValue(HKEY_LOCAL_MACHINE, SignInPolicyKey, SharpSignInValue).data, Dword(1));
             EXPECT_EQ(RunProgram(apply + L" /blur").code, 13u);
         }},
        {L"Rotation", true, {pictures.Path()}, 0, L"win7", [&] {
             const Ran ran = RunProgram(console + L" /policy");
             EXPECT_TRUE(Contains(ran.out, "The logon picture is now 1.jpg")) << ran.out << ran.err;
             EXPECT_EQ(RunProgram(console + L" /rotate off").code, 13u);
         }},
        {L"CheckForUpdates", false, {}, 0, L"win7", [] { EXPECT_EQ(ReadPolicies().checkForUpdates, false); }},
    };
    for (const TemplatePolicy& policy : read.policies) {
        const auto has = [&](const auto& row) { return policy.name == row.name; };
        EXPECT_TRUE(std::any_of(std::begin(rows), std::end(rows), has)) << Narrow(policy.name) << " has no row";
    }
    for (const auto& row : rows) {
        SCOPED_TRACE(Narrow(row.name) + (row.enabled ? " enabled" : " disabled"));
        const auto policy = std::find_if(read.policies.begin(), read.policies.end(),
                                         [&](const TemplatePolicy& p) { return p.name == row.name; });
        ASSERT_NE(policy, read.policies.end());
        const TellsWindows windows(L"Brisvane.com", row.windows);
        const TemplateValue& state = row.enabled ? policy->enabledValue : policy->disabledValue;
        if (!policy->valueName.empty())
            SetRawValue(HKEY_LOCAL_MACHINE, policy->key, policy->valueName, state.type,
                        state.type == REG_DWORD ? Dword(state.number) : TextData(state.text), KEY_WOW64_64KEY);
        size_t text = 0;
        for (const TemplateElement& element : row.enabled ? policy->elements : std::vector<TemplateElement>{}) {
            if (element.kind == TemplateElement::Kind::Text) {
                ASSERT_LT(text, row.texts.size());
                SetRawValue(HKEY_LOCAL_MACHINE, element.key, element.valueName, element.type, TextData(row.texts[text++]),
                            KEY_WOW64_64KEY);
            } else if (element.kind == TemplateElement::Kind::Enum) {
                ASSERT_LT(row.item, element.items.size());
                const TemplateValue& item = element.items[row.item];
                SetRawValue(HKEY_LOCAL_MACHINE, element.key, element.valueName, item.type,
                            item.type == REG_DWORD ? Dword(item.number) : TextData(item.text), KEY_WOW64_64KEY);
            }
        }
        row.effect();
        Clear();
        standIn.Runs();
        RunProgram(console + L" /restore");
    }
}

} // namespace
