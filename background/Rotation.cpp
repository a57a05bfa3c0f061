#include "background/Rotation.h"

#include "background/RotationTask.h"
#include "common/EventLog.h"
#include "common/Files.h"
#include "common/Handles.h"
#include "common/Language.h"
#include "common/PictureSize.h"
#include "common/Registry.h"
#include "common/Text.h"
#include "resources/Texts.h"

#include <ntsecapi.h>

#include <algorithm>
#include <cwchar>
#include <iterator>

const wchar_t RotationKey[] = BRISVANE_PRODUCT_KEY L"\\Rotation";

namespace {

const wchar_t kFolder[] = L"Folder", kShuffled[] = L"Shuffled", kLast[] = L"Last", kNext[] = L"Next",
              kShown[] = L"Shown", kOutcome[] = L"Outcome", kLine[] = L"Line", kLastRun[] = L"LastRun",
              kProgram[] = L"Program";

// Letter case aside, and numbers by their value (2 before 10), as Explorer lists files. The same for
// every account: the task runs as SYSTEM, the window as the user.
bool NameBefore(const std::wstring& a, const std::wstring& b) {
    // CompareStringEx returns 0 only when it fails, and the plain ordinal comparison below then
    // decides. Equal names give false both ways round, as std::sort requires of its comparison.
    const int natural = ::CompareStringEx(LOCALE_NAME_INVARIANT, NORM_IGNORECASE | SORT_DIGITSASNUMBERS, a.c_str(),
                                          -1, b.c_str(), -1, nullptr, nullptr, 0);
    if (natural != 0)
        return natural == CSTR_LESS_THAN;
    return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_LESS_THAN;
}

bool SameName(const std::wstring& a, const std::wstring& b) {
    // Equality is ordinal with letter case aside, so "Sea.JPG" in the record still matches
    // "sea.jpg" in the folder, whatever the language of the account.
    return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool Holds(const std::vector<std::wstring>& names, const std::wstring& name) {
    return std::any_of(names.begin(), names.end(), [&](const std::wstring& n) { return SameName(n, name); });
}

std::wstring InFolder(const std::wstring& folder, const std::wstring& name) {
    // A drive root such as "D:\" has its backslash already and gets no second one. With an empty
    // name the result is the folder with a closing backslash, which StartRotation uses.
    return folder + (folder.empty() || folder.back() == L'\\' ? L"" : L"\\") + name;
}

bool IsPicture(const std::wstring& path) { return PictureFormatOf(PictureFileStart(path)) != PictureFormat::Unknown; }

std::wstring Hex(DWORD value) {
    // Eight digits and the closing null: a DWORD never needs more, and 1 becomes "00000001".
    wchar_t text[9];
    ::swprintf(text, 9, L"%08X", static_cast<unsigned>(value));
    return text;
}

// A moment as the user reads it: short date and time, in the local time zone.
std::wstring LocalTimeText(uint64_t utc) {
    // Splits the 64-bit time into the halves of a FILETIME, low half first; Now joins them the
    // other way.
    FILETIME time = {static_cast<DWORD>(utc), static_cast<DWORD>(utc >> 32)};
    SYSTEMTIME universal, local;
    if (!::FileTimeToSystemTime(&time, &universal) || !::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
        return L"";
    // Both start out empty, so a format call that fails leaves an empty part and not stray
    // characters.
    wchar_t date[80] = L"", clock[80] = L"";
    ::GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, 80, nullptr);
    ::GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, TIME_NOSECONDS, &local, nullptr, clock, 80);
    return std::wstring(date) + L" " + clock;
}

std::wstring NotAPictureLine(const std::wstring& name) { return Text(IDS_ROTATION_NOT_A_PICTURE, {name}); }

} // namespace

LSTATUS WriteRotation(const RotationRecord& record) {
    RegistryKey key;
    if (const LSTATUS made = key.Create(HKEY_LOCAL_MACHINE, record.key, KEY_SET_VALUE); made != ERROR_SUCCESS)
        return made;
    LSTATUS status = ERROR_SUCCESS;
    const auto keep = [&status](LSTATUS written) {
        if (status == ERROR_SUCCESS)
            status = written;
    };
    keep(key.SetString(kFolder, record.folder));
    keep(key.SetDword(kShuffled, record.order == RotationOrder::Shuffled));
    keep(key.SetString(kLast, record.last));
    keep(key.SetString(kNext, record.next));
    keep(key.SetStrings(kShown, record.shown));
    keep(key.SetString(kProgram, record.program));
    if (record.ran) {
        keep(key.SetDword(kOutcome, static_cast<DWORD>(record.lastOutcome)));
        keep(key.SetString(kLine, record.lastLine));
        keep(key.SetQword(kLastRun, record.lastRun));
    }
    return status;
}

namespace {

std::wstring RecordNotWrittenLine(const std::wstring& key = RotationKey) {
    return Text(IDS_ROTATION_RECORD_NOT_WRITTEN, {key});
}

// The next picture to show, walking the candidates: files that are no picture are passed over, said
// once each, and shuffled, counted as shown for the round. A candidate shown already starts a new round.
std::wstring PickNext(const std::vector<std::wstring>& names, RotationRecord& record, std::mt19937& random,
                      std::vector<std::wstring>& skipped) {
    const bool shuffled = record.order == RotationOrder::Shuffled;
    bool newRound = false;
    for (const std::wstring& name : RotationCandidates(names, record, random)) {
        // ShowNextPicture can hand the same skipped list to two walks, so a file passed over in
        // the first is neither opened nor named again in the second.
        if (Holds(skipped, name))
            continue;
        // RotationCandidates puts names already shown last, so meeting one means that no unshown
        // picture is left. With a, b and c all shown, the first candidate empties the list and can
        // be returned as the start of the next round.
        if (shuffled && !newRound && Holds(record.shown, name)) {
            record.shown.clear();
            newRound = true;
        }
        if (IsPicture(InFolder(record.folder, name)))
            return name;
        // In a shuffle, a file that is no picture joins the shown ones, or it would stay among the
        // fresh names and be tried again in later runs of the round. The name returned is not
        // added here: ShowNextPicture does that once it has tried to install it.
        skipped.push_back(name);
        if (shuffled)
            record.shown.push_back(name);
    }
    // Reached when no candidate is a picture; the callers take the empty name as that.
    return L"";
}

std::mt19937 Seeded() {
    unsigned seed = 0;
    // Only the order of a shuffle hangs on this seed, so the tick count mixed with the process id
    // will do when the system gives no random number.
    if (!RtlGenRandom(&seed, sizeof(seed)))
        seed = static_cast<unsigned>(::GetTickCount64() ^ ::GetCurrentProcessId());
    return std::mt19937(seed);
}

uint64_t Now() {
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    // Counts 100-nanosecond steps in UTC, the form lastRun is stored in. The high half is widened
    // before the shift, which would otherwise push it out of 32 bits.
    return (uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
}

// Ends a run: its line kept with the record.
RotationRun Ended(RotationRecord& record, UserMessage message, bool skipped) {
    record.ran = true;
    record.lastOutcome = message.outcome;
    record.lastLine = message.text;
    record.lastRun = Now();
    // Unrecorded, the next run would show this picture again: the run says so.
    if (WriteRotation(record) != ERROR_SUCCESS) {
        message.text += L"\n" + RecordNotWrittenLine(record.key);
        if (message.outcome == Outcome::Done)
            message = Warn(message.text, Outcome::RegistryError);
    }
    return {std::move(message), skipped};
}

std::wstring SkippedLines(const std::vector<std::wstring>& skipped) {
    std::wstring text;
    for (const std::wstring& name : skipped)
        text += L"\n" + NotAPictureLine(name);
    return text;
}

} // namespace

RotationRecord ReadRotation(const std::wstring& where) {
    RotationRecord record;
    record.key = where;
    RegistryKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, where, KEY_READ) != ERROR_SUCCESS)
        return record;
    key.QueryString(kFolder, record.folder);
    DWORD number = 0;
    if (key.QueryDword(kShuffled, number) == ERROR_SUCCESS && number)
        record.order = RotationOrder::Shuffled;
    key.QueryString(kLast, record.last);
    key.QueryString(kNext, record.next);
    key.QueryStrings(kShown, record.shown);
    record.ran = key.QueryDword(kOutcome, number) == ERROR_SUCCESS;
    if (record.ran)
        record.lastOutcome = static_cast<Outcome>(number);
    key.QueryString(kLine, record.lastLine);
    key.QueryString(kProgram, record.program);
    for (const auto& [name, value] : key.QwordValues())
        if (name == kLastRun)
            record.lastRun = value;
    return record;
}

bool RotationFolderFiles(const std::wstring& folder, std::vector<std::wstring>& names) {
    names.clear();
    WIN32_FIND_DATAW found;
    UniqueFind find(::FindFirstFileW(InFolder(folder, L"*").c_str(), &found));
    // An ordinary folder yields at least its "." entry, so only a root can find nothing and still
    // be readable. Other errors, such as a missing path or a drive that is not there, give false.
    if (!find)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND; // a root with nothing in it
    do {
        if (!(found.dwFileAttributes &
              (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
            names.push_back(found.cFileName);
    } while (::FindNextFileW(find.Get(), &found));
    // The search promises no order, and RotationCandidates finds its place by the first name that
    // sorts after the last one shown.
    std::sort(names.begin(), names.end(), NameBefore);
    return true;
}

std::vector<std::wstring> RotationCandidates(const std::vector<std::wstring>& names, const RotationRecord& record,
                                             std::mt19937& random) {
    std::vector<std::wstring> candidates;
    if (record.order == RotationOrder::ByName) {
        // After the last one by name, also when it has gone meanwhile.
        const auto after = record.last.empty()
                               ? names.begin()
                               : std::find_if(names.begin(), names.end(),
                                              [&](const std::wstring& n) { return NameBefore(record.last, n); });
        // From 1.jpg, 2.jpg and 10.jpg with 2.jpg shown last, the candidates are 10.jpg, 1.jpg,
        // 2.jpg. After the final name, the first part is empty and the list starts over. The last
        // one shown closes the list, so a folder with one picture gives it again.
        candidates.assign(after, names.end());
        candidates.insert(candidates.end(), names.begin(), after);
        return candidates;
    }
    std::vector<std::wstring> fresh, again;
    // The two groups are shuffled apart, so that names not yet shown in this round stay ahead of
    // those that were.
    for (const std::wstring& name : names)
        (Holds(record.shown, name) ? again : fresh).push_back(name);
    std::shuffle(fresh.begin(), fresh.end(), random);
    std::shuffle(again.begin(), again.end(), random);
    // A new round does not start with the picture just shown, when there is another.
    const auto last = std::find_if(again.begin(), again.end(), [&](const std::wstring& n) { return SameName(n, record.last); });
    // Moves that one name to the end and keeps the rest in order: c, a, b with a shown last
    // becomes c, b, a. A name alone in the list stays where it is.
    if (last != again.end())
        std::rotate(last, last + 1, again.end());
    candidates = std::move(fresh);
    candidates.insert(candidates.end(), again.begin(), again.end());
    return candidates;
}

RotationRun ShowNextPicture(const PictureChoice& choice, const std::wstring& programFolder, const InstallWatch& watch,
                            const std::wstring& recordKey) {
    RotationRecord record = ReadRotation(recordKey);
    if (record.folder.empty())
        return {Warn(Text(IDS_ROTATION_NO_FOLDER), Outcome::NoPictureToShow)};
    std::vector<std::wstring> names, skipped;
    if (!RotationFolderFiles(record.folder, names))
        return Ended(record, Warn(Text(IDS_ROTATION_FOLDER_UNREACHABLE, {record.folder}), Outcome::NoPictureToShow),
                     false);
    std::mt19937 random = Seeded();
    // The one the last run picked, unless it has gone or changed since.
    std::wstring shown = Holds(names, record.next) && IsPicture(InFolder(record.folder, record.next))
                             ? record.next
                             : PickNext(names, record, random, skipped);
    if (shown.empty())
        return Ended(record,
                     Warn(Text(IDS_ROTATION_FOLDER_WITHOUT_PICTURES, {record.folder}) + SkippedLines(skipped),
                          Outcome::NoPictureToShow),
                     !skipped.empty());
    UserMessage installed = InstallLogonBackground(InFolder(record.folder, shown), programFolder, watch, choice);
    // A picture that failed is not tried again at once: the next run goes on with the one after.
    if (record.order == RotationOrder::Shuffled && !Holds(record.shown, shown))
        record.shown.push_back(shown);
    record.last = shown;
    if (installed.outcome == Outcome::Done)
        installed.text = Text(IDS_ROTATION_NOW_SHOWN, {shown, record.folder});
    else
        installed.text = Text(IDS_ROTATION_PICTURE_FAILED, {shown, installed.text});
    if (installed.outcome == Outcome::Cancelled) // nothing changed: the same one next time
        return {installed, !skipped.empty()};
    record.next = PickNext(names, record, random, skipped);
    if (!record.next.empty())
        installed.text = Text(IDS_ROTATION_WITH_NEXT, {installed.text, record.next});
    installed.text += SkippedLines(skipped);
    return Ended(record, installed, !skipped.empty());
}

std::wstring RotationFolderFromText(const std::wstring& text) {
    // No folder name holds a double quote: any there are left over from quoting, such as the one cmd
    // leaves of "D:\Pictures\".
    std::wstring folder = text;
    folder.erase(std::remove(folder.begin(), folder.end(), L'"'), folder.end());
    // Trimmed after the quotes are gone, so that spaces just inside them go too.
    folder = Trim(folder);
    if (folder.empty())
        return folder;
    wchar_t full[MAX_PATH * 4];
    // On success this is the length without the closing null; when the buffer is too small it is
    // the size needed, and 0 means failure. In the last two cases the text stays as typed. A
    // relative path is made full here because the task may run with another current folder.
    const DWORD length = ::GetFullPathNameW(folder.c_str(), MAX_PATH * 4, full, nullptr);
    if (length > 0 && length < MAX_PATH * 4)
        folder.assign(full, length);
    // "D:\Pictures\" loses its backslash, but "D:\", three characters long, keeps it: "D:" alone
    // means the current folder of that drive.
    if (folder.size() > 3 && folder.back() == L'\\')
        folder.pop_back();
    return folder;
}

UserMessage StartRotation(const std::wstring& folder, RotationOrder order, const std::wstring& program) {
    RotationRecord record;
    record.folder = RotationFolderFromText(folder);
    record.order = order;
    std::vector<std::wstring> names, skipped;
    if (!RotationFolderFiles(record.folder, names) || !DirectoryExists(InFolder(record.folder, L"")))
        return Warn(Text(IDS_ROTATION_FOLDER_NOT_FOUND, {record.folder}), Outcome::NoPictureToShow);
    std::mt19937 random = Seeded();
    record.next = PickNext(names, record, random, skipped);
    if (record.next.empty())
        return Warn(Text(IDS_ROTATION_FOLDER_TAKES, {record.folder, ReadableFormats()}), Outcome::NoPictureToShow);
    record.shown.clear(); // what was skipped is said by the first run
    record.program = program;
    // A task without its record would find no folder at each run.
    if (WriteRotation(record) != ERROR_SUCCESS) {
        RegistryKey::Delete(HKEY_LOCAL_MACHINE, RotationKey);
        return Fail(RecordNotWrittenLine(), Outcome::RegistryError);
    }
    if (UserMessage renewed = RenewRotationTask(program); renewed.outcome != Outcome::Done) {
        RegistryKey::Delete(HKEY_LOCAL_MACHINE, RotationKey);
        return renewed;
    }
    return Inform(Text(order == RotationOrder::Shuffled ? IDS_ROTATION_STARTED_SHUFFLED : IDS_ROTATION_STARTED_BY_NAME,
                       {record.folder, record.next}));
}

UserMessage RenewRotationTask(const std::wstring& program) {
    if (!FileExists(program))
        return Warn(Text(IDS_ROTATION_PROGRAM_MISSING, {program.substr(program.find_last_of(L'\\') + 1),
                                                        program.substr(0, program.find_last_of(L'\\') + 1)}),
                    Outcome::Failed);
    // Administrators find each run's line in the Application log, with its text.
    RegisterEventLogSource(program);
    if (const HRESULT registered = RegisterRotationTask(program); FAILED(registered))
        return Fail(Text(IDS_ROTATION_TASK_NOT_MADE, {TaskErrorText(registered)}), Outcome::Failed);
    // The record, when there is one, names the program the task now runs.
    RegistryKey key;
    const LSTATUS opened = key.Open(HKEY_LOCAL_MACHINE, RotationKey, KEY_SET_VALUE);
    if (opened != ERROR_FILE_NOT_FOUND &&
        (opened != ERROR_SUCCESS || key.SetString(kProgram, program) != ERROR_SUCCESS))
        return Fail(RecordNotWrittenLine(), Outcome::RegistryError);
    return Inform(L"");
}

UserMessage StopRotation() {
    const RotationRecord record = ReadRotation();
    const bool wasOn = !record.folder.empty() || ReadRotationTask().exists;
    if (const HRESULT removed = RemoveRotationTask(); FAILED(removed))
        return Fail(Text(IDS_ROTATION_TASK_NOT_REMOVED, {TaskErrorText(removed)}), Outcome::Failed);
    // A record left behind would still show a rotation that no task runs.
    if (const LSTATUS deleted = RegistryKey::Delete(HKEY_LOCAL_MACHINE, RotationKey);
        deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND)
        return Warn((wasOn ? Text(IDS_ROTATION_STOPPED) + L"\n" : L"") + KeyNotRemovedLine(RotationKey),
                    Outcome::RegistryError);
    if (!wasOn)
        return Inform(L"");
    return Inform(Text(IDS_ROTATION_STOPPED));
}

UserMessage RestoreAndStopRotation(const InstallWatch& watch) {
    UserMessage restored = RestoreLogonBackground(watch);
    // A cancelled restore leaves the rotation running, so the user's cancel holds for both.
    if (restored.outcome == Outcome::Cancelled)
        return restored;
    const UserMessage stopped = StopRotation();
    if (stopped.text.empty())
        return restored;
    restored.text += L"\n" + stopped.text;
    // A failed restore keeps its own outcome and icon; a failure to stop shows in them only when
    // the restore went well. The text tells both either way.
    if (restored.outcome == Outcome::Done && stopped.outcome != Outcome::Done) {
        restored.outcome = stopped.outcome;
        restored.icon = stopped.icon;
    }
    return restored;
}

std::wstring RotationStatusLine(const RotationRecord& record) {
    if (record.folder.empty())
        return L"";
    const bool shuffled = record.order == RotationOrder::Shuffled;
    if (record.next.empty())
        return Text(shuffled ? IDS_ROTATION_STATUS_SHUFFLED : IDS_ROTATION_STATUS_BY_NAME, {record.folder});
    return Text(shuffled ? IDS_ROTATION_STATUS_SHUFFLED_NEXT : IDS_ROTATION_STATUS_BY_NAME_NEXT,
                {record.folder, record.next});
}

std::vector<std::wstring> RotationNotes(const RotationRecord& record, const RotationTaskState& task) {
    std::vector<std::wstring> notes;
    if (record.folder.empty())
        return notes;
    if (record.ran)
        notes.push_back(Text(IDS_ROTATION_LAST_CHANGE,
                             {LocalTimeText(record.lastRun), record.lastLine.substr(0, record.lastLine.find(L'\n'))}));
    else
        notes.push_back(Text(IDS_ROTATION_NOT_CHANGED_YET));
    // Exit codes are the program's own; anything else is the Task Scheduler's, when the program did not run.
    if (task.resultKnown && task.ran && task.lastResult != SCHED_S_TASK_HAS_NOT_RUN &&
        task.lastResult != SCHED_S_TASK_RUNNING && task.lastResult != static_cast<HRESULT>(record.lastOutcome) &&
        task.lastResult != 0)
        notes.push_back(Text(IDS_ROTATION_TASK_CODE, {Hex(static_cast<DWORD>(task.lastResult))}));
    const std::wstring program = task.program.empty() ? record.program : task.program;
    if (!task.error.empty())
        notes.push_back(Text(IDS_ROTATION_SCHEDULER_UNREACHABLE, {task.error}));
    else if (!task.exists)
        notes.push_back(Text(IDS_ROTATION_TASK_MISSING));
    else if (!program.empty() && !FileExists(program))
        notes.push_back(Text(IDS_ROTATION_TASK_PROGRAM_GONE, {program}));
    else if (!program.empty())
        notes.push_back(Text(IDS_ROTATION_TASK_RUNS, {program}));
    return notes;
}
