#include "app/CommandLine.h"
#include "app/StatusJson.h"

#include "background/InstallSteps.h"
#include "background/LockScreen.h"
#include "background/LogonState.h"
#include "background/Policy.h"
#include "background/PolicyRun.h"
#include "background/Rotation.h"
#include "background/TaskProgram.h"
#include "background/Uninstall.h"
#include "common/EventLog.h"
#include "common/Handles.h"
#include "common/Job.h"
#include "common/Language.h"
#include "common/Text.h"
#include "common/WindowsVersion.h"
#include "resources/Texts.h"
#include "settings/Preferences.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>

namespace {

// What Ctrl+C and Ctrl+Break cancel: the console's handler reaches nothing but globals. Set before the
// handler is installed, and left in place after, so that a handler still running never finds it gone.
std::optional<CancelToken> consoleBreak;

// Runs an install or a restore on a job that Ctrl+C and Ctrl+Break cancel, and tells on standard
// error why it waits: for another install, or for a long conversion.
UserMessage RunCancellable(const std::function<UserMessage(const InstallWatch&)>& work) {
    const UniqueKernelHandle converting(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    Job<UserMessage> job;
    const bool started = job.Start([&](const CancelToken& cancel) {
        return work({cancel.Event(), [&](InstallStage stage) {
                         if (stage == InstallStage::WaitingForAnother)
                             PrintLine(true, Text(IDS_CLI_WAITING_FOR_ANOTHER));
                         else
                             ::SetEvent(converting.Get());
                     }});
    });
    if (!started)
        return work({});
    consoleBreak = job.Token();
    const bool handled = ::SetConsoleCtrlHandler(OnConsoleBreak, TRUE);
    if (WaitForAny({job.Thread(), converting.Get()}) == 1 && !job.Wait(3000))
        PrintLine(true, Text(IDS_CLI_STILL_CONVERTING));
    job.Wait();
    if (handled)
        ::SetConsoleCtrlHandler(OnConsoleBreak, FALSE);
    return job.TakeResult().value_or(UserMessage{});
}

// The switch of that name ("/name"), written with "/", "-" or "--" as many Windows tools take it,
// letter case aside.
bool IsSwitch(const std::wstring& argument, const wchar_t* name) {
    // Brings each spelling to the one with a slash: "--apply" loses a dash and becomes "-apply",
    // then "/apply". An argument without a prefix stays as it is, which is how a bare "off" can be
    // matched too.
    std::wstring given = argument;
    if (given.rfind(L"--", 0) == 0)
        given.erase(0, 1);
    if (!given.empty() && given[0] == L'-')
        given[0] = L'/';
    // An ordinal comparison does not depend on the user's language, so a switch means the same
    // under every locale.
    return ::CompareStringOrdinal(given.c_str(), -1, name, -1, TRUE) == CSTR_EQUAL;
}

bool IsHelp(const std::wstring& argument) { return IsSwitch(argument, L"/?") || IsSwitch(argument, L"/help"); }

// The numbers of Outcome are the exit codes, so renumbering them changes what scripts see. Any
// outcome but Done goes to standard error, a cancelled run included; an empty text prints nothing.
int Report(const UserMessage& message) {
    if (!message.text.empty())
        PrintLine(message.outcome != Outcome::Done, message.text);
    return static_cast<int>(message.outcome);
}

EventKind EventKindOf(const UserMessage& message, bool warnOnly) {
    return message.outcome == Outcome::Done && !warnOnly ? EventKind::Information
           : message.outcome == Outcome::Done || message.outcome == Outcome::NoPictureToShow ||
                   message.outcome == Outcome::Cancelled
               ? EventKind::Warning
               : EventKind::Error;
}

// One run of the task: the next picture, and its line in the Application event log, where
// administrators look for what ran unattended.
int ShowNext() {
    if (const UserMessage loaded = Preferences.Load(); Stops(loaded)) {
        WriteEvent(EventKind::Error, loaded.text);
        return Report(loaded);
    }
    const Policies policies = ReadPolicies();
    // The organisation's picture stays: the user's rotation goes on once the policy has gone.
    if (policies.SetsPicture()) {
        const UserMessage refused = RefusedByPolicy(L"/next");
        WriteEvent(EventKind::Information, refused.text);
        return Report(refused);
    }
    const PictureChoice choice = PolicyChoice(policies, Preferences.Choice());
    RotationRun run;
    run.message = RunCancellable([&](const InstallWatch& watch) {
        run = ShowNextPicture(choice, GetProgramFolder(), watch);
        return run.message;
    });
    WriteEvent(EventKindOf(run.message, run.skipped), run.message.text);
    return Report(run.message);
}

// The policies applied now: what the installer's task runs. A run with nothing new says so and leaves
// no line in the event log, as it runs at every start-up and sign-in.
int ApplyPoliciesNow() {
    if (const UserMessage loaded = Preferences.Load(); Stops(loaded)) {
        WriteEvent(EventKind::Error, loaded.text);
        return Report(loaded);
    }
    PolicyRun run;
    run.message = RunCancellable([&](const InstallWatch& watch) {
        run = ApplyPolicies(Preferences.Choice(), GetProgramFolder(), watch);
        return run.message;
    });
    // Said as the message says it: a picture kept for one that cannot be read is a warning.
    if (run.logged)
        WriteEvent(run.message.icon == UserMessage::Icon::Information ? EventKind::Information
                   : run.message.icon == UserMessage::Icon::Warning   ? EventKind::Warning
                                                                      : EventKind::Error,
                   run.message.text);
    return Report(run.message);
}

// /apply <file> [switches]: refused where a switch asks what a policy sets otherwise.
int Apply(const std::vector<std::wstring>& arguments) {
    if (const UserMessage loaded = Preferences.Load(); Stops(loaded))
        return Report(loaded);
    const Policies policies = ReadPolicies();
    const std::vector<std::wstring> switches(arguments.begin() + 2, arguments.end());
    const std::optional<PictureChoice> asked = ChoiceFrom(switches, PolicyChoice(policies, Preferences.Choice()));
    if (!asked) {
        PrintLine(true, UsageText());
        return static_cast<int>(Outcome::BadArguments);
    }
    const PictureChoice choice = PolicyChoice(policies, *asked);
    if (choice.allShapes != asked->allShapes || choice.sharpSignIn != asked->sharpSignIn)
        return Report(Warn(Text(IDS_CLI_SWITCHES_SET_BY_POLICY, {Join(switches, L" ")}), Outcome::SetByPolicy));
    return Report(RunCancellable([&](const InstallWatch& watch) {
        return InstallLogonBackground(arguments[1], GetProgramFolder(), watch, choice);
    }));
}

// /rotate <folder> [/shuffle] and /rotate off.
std::optional<int> Rotate(const std::vector<std::wstring>& arguments) {
    // "off", or "/off" as the other switches are written.
    if (arguments.size() == 2 && (IsSwitch(arguments[1], L"off") || IsSwitch(arguments[1], L"/off")))
        return Report(StopRotation());
    const bool shuffled = arguments.size() == 3 && IsSwitch(arguments[2], L"/shuffle");
    if ((arguments.size() != 2 && !shuffled) || Trim(arguments[1]).empty())
        return std::nullopt;
    const TaskProgram program = InstallTaskProgram(GetProgramFolder());
    if (Stops(program.fault))
        return Report(program.fault);
    return Report(StartRotation(Trim(arguments[1]), shuffled ? RotationOrder::Shuffled : RotationOrder::ByName,
                                program.path));
}

void PrintState(const std::wstring& state) {
    const RotationRecord rotation = ReadRotation();
    const std::wstring organisation = SetByOrganisationLine(ReadPolicies());
    std::wstring text = organisation.empty() ? state : organisation + L"\n" + state;
    if (!rotation.folder.empty()) {
        text += Text(IDS_CLI_ROTATION_LINE, {RotationStatusLine(rotation)}) + L"\n";
        for (const std::wstring& note : RotationNotes(rotation, ReadRotationTask()))
            text += note + L"\n";
    }
    text.pop_back(); // PrintLine ends the last line
    PrintLine(false, text);
}

// /status, or with /json the same as JSON; its exit code tells whether the switch could be read.
int Status(bool json) {
    const LogonTarget target = ThisWindowsTarget();
    if (target == LogonTarget::LockScreen) {
        const LockScreenState state = ReadLockScreenState();
        if (json)
            PrintLine(false, LockScreenStatusJson(state, ReadPolicies(), ReadRotation()));
        else
            PrintState(DescribeLockScreenState(state));
        return static_cast<int>(Outcome::Done);
    }
    const LogonBackgroundState read = ReadLogonBackgroundState();
    if (json)
        PrintLine(false, LogonBackgroundStatusJson(target, read, ReadPolicies(), ReadRotation()));
    else
        PrintState(DescribeLogonBackgroundState(read));
    return static_cast<int>(read.switchUnreadable ? Outcome::RegistryError : Outcome::Done);
}

// Whether the code page holds every character of the text, none replaced or approximated.
bool Holds(UINT codePage, const std::wstring& text) {
    if (codePage == CP_UTF8)
        return true;
    BOOL replaced = FALSE;
    const int n = ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.c_str(), static_cast<int>(text.size()),
                                        nullptr, 0, nullptr, &replaced);
    return n > 0 && !replaced;
}

// Redirected output's code page: the console's, as cmd and the tools that read it expect, where it holds
// the letters of the language spoken (its usage text has them all); else UTF-8, for a language the
// console's code page cannot hold would come out as question marks. Chosen for the language, not for
// each line, so that all the lines of a run come in one code page.
UINT RedirectedCodePage() {
    const UINT console = ::GetConsoleOutputCP() ? ::GetConsoleOutputCP() : ::GetOEMCP();
    return Holds(console, UsageText()) ? console : CP_UTF8;
}

// A /lang whose tag is missing or unknown: wrong arguments, with the tags it takes.
int RefuseLanguage(const LanguageSwitch& asked) {
    std::wstring tags;
    for (const Language& language : Languages())
        tags += (tags.empty() ? L"" : L", ") + std::wstring(language.tag);
    PrintLine(true, asked.tag.empty() ? Text(IDS_CLI_LANGUAGE_MISSING, {tags})
                                      : Text(IDS_CLI_LANGUAGE_UNKNOWN, {asked.tag, tags}));
    return static_cast<int>(Outcome::BadArguments);
}

} // namespace

LanguageSwitch TakeLanguageSwitch(std::vector<std::wstring>& arguments) {
    LanguageSwitch taken;
    if (arguments.empty() || !IsSwitch(arguments[0], L"/lang"))
        return taken;
    taken.given = true;
    if (arguments.size() >= 2) {
        taken.tag = Trim(arguments[1]);
        taken.language = LanguageByTag(taken.tag);
    }
    arguments.erase(arguments.begin(), arguments.begin() + std::min<size_t>(arguments.size(), 2));
    return taken;
}

std::optional<PictureChoice> ChoiceFrom(const std::vector<std::wstring>& switches, PictureChoice choice) {
    bool placed = false, allShapes = false, signIn = false;
    for (const std::wstring& given : switches) {
        const struct {
            const wchar_t* name;
            Placement placement;
        } placements[] = {{L"/stretch", Placement::Stretch}, {L"/fill", Placement::Fill}, {L"/fit", Placement::Fit}};
        const auto named = std::find_if(std::begin(placements), std::end(placements),
                                        [&](const auto& p) { return IsSwitch(given, p.name); });
        if (named != std::end(placements) && !placed) {
            choice.placement = named->placement;
            placed = true;
        } else if (IsSwitch(given, L"/allshapes") && !allShapes) {
            choice.allShapes = allShapes = true;
        } else if ((IsSwitch(given, L"/sharp") || IsSwitch(given, L"/blur")) && !signIn) {
            choice.sharpSignIn = IsSwitch(given, L"/sharp");
            signIn = true;
        } else {
            return std::nullopt;
        }
    }
    return choice;
}

BOOL WINAPI OnConsoleBreak(DWORD) {
    if (consoleBreak)
        consoleBreak->Cancel();
    return TRUE;
}

std::wstring UsageText() {
    // One entry per block of commands, each without its last line break, so that translators see whole
    // descriptions; the blank lines stay between the blocks here.
    const UINT blocks[] = {IDS_CLI_USAGE_APPLY,     IDS_CLI_USAGE_RESTORE, IDS_CLI_USAGE_ROTATE, IDS_CLI_USAGE_NEXT,
                           IDS_CLI_USAGE_POLICY,    IDS_CLI_USAGE_STATUS,  IDS_CLI_USAGE_STATUS_JSON, IDS_CLI_USAGE_UNINSTALL,
                           IDS_CLI_USAGE_LANG,      IDS_CLI_USAGE_HELP};
    std::wstring text = Text(IDS_CLI_USAGE_INTRO) + L"\n";
    for (const UINT block : blocks)
        text += L"\n" + Text(block);
    return text + L"\n\n" + Text(IDS_CLI_USAGE_EXIT_CODES);
}

void PrintLine(bool toStandardError, const std::wstring& text) {
    const HANDLE out = ::GetStdHandle(toStandardError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (!out || out == INVALID_HANDLE_VALUE)
        return; // started with nowhere to print
    std::wstring line;
    for (wchar_t c : text + L"\n") {
        if (c == L'\n')
            line += L'\r';
        line += c;
    }
    DWORD mode = 0, written = 0;
    if (::GetConsoleMode(out, &mode)) {
        ::WriteConsoleW(out, line.c_str(), static_cast<DWORD>(line.size()), &written, nullptr);
        return;
    }
    const UINT codePage = RedirectedCodePage();
    const int n = ::WideCharToMultiByte(codePage, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr,
                                        nullptr);
    std::string bytes(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(codePage, 0, line.c_str(), static_cast<int>(line.size()), bytes.data(), n, nullptr, nullptr);
    ::WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

int RunCommandLine(std::vector<std::wstring> arguments) {
    // Said before anything else runs, so that every line the command prints is in that language.
    if (const LanguageSwitch asked = TakeLanguageSwitch(arguments); asked.given) {
        if (!asked.language)
            return RefuseLanguage(asked);
        UseLanguage(*asked.language);
    }
    if (arguments.size() == 1 && IsHelp(arguments[0])) {
        PrintLine(false, UsageText());
        return static_cast<int>(Outcome::Done);
    }
    // What changes the picture is the organisation's while its policy sets one.
    for (const wchar_t* command : {L"/apply", L"/restore", L"/rotate"})
        if (!arguments.empty() && IsSwitch(arguments[0], command) && ReadPolicies().SetsPicture())
            return Report(RefusedByPolicy(command));
    if (arguments.size() >= 2 && IsSwitch(arguments[0], L"/apply") && !Trim(arguments[1]).empty())
        return Apply(arguments);
    if (arguments.size() == 1 && IsSwitch(arguments[0], L"/restore"))
        return Report(RunCancellable([](const InstallWatch& watch) { return RestoreAndStopRotation(watch); }));
    if (arguments.size() == 1 && IsSwitch(arguments[0], L"/policy"))
        return ApplyPoliciesNow();
    if (arguments.size() == 1 && IsSwitch(arguments[0], L"/uninstall"))
        return Report(RunCancellable([](const InstallWatch& watch) { return Uninstall(watch); }));
    if (arguments.size() == 1 && IsSwitch(arguments[0], L"/next"))
        return ShowNext();
    if (arguments.size() >= 2 && IsSwitch(arguments[0], L"/rotate"))
        if (const std::optional<int> code = Rotate(arguments))
            return *code;
    const bool json = arguments.size() == 2 && IsSwitch(arguments[1], L"/json");
    if ((arguments.size() == 1 || json) && IsSwitch(arguments[0], L"/status"))
        return Status(json);
    PrintLine(true, UsageText());
    return static_cast<int>(Outcome::BadArguments);
}
