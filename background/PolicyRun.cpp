#include "background/PolicyRun.h"

#include "background/Policy.h"
#include "background/Rotation.h"
#include "background/RotationTask.h"
#include "background/TaskProgram.h"
#include "common/EventLog.h"
#include "common/Files.h"
#include "common/FileVersion.h"
#include "common/Handles.h"
#include "common/Language.h"
#include "common/Screen.h"
#include "common/WindowsVersion.h"
#include "resources/Texts.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {

const wchar_t kApplied[] = L"Applied", kFingerprint[] = L"Fingerprint", kTaskProgram[] = L"TaskProgram";

// What the policies last set.
enum class Applied : DWORD { Nothing = 0, Picture = 1, Rotation = 2 };

struct AppliedRecord {
    Applied applied = Applied::Nothing;
    std::wstring fingerprint, taskProgram;
};

AppliedRecord ReadApplied() {
    AppliedRecord record;
    RegistryKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, AppliedPolicyKey, KEY_READ) != ERROR_SUCCESS)
        return record;
    DWORD applied = 0;
    if (key.QueryDword(kApplied, applied) == ERROR_SUCCESS && applied <= 2)
        record.applied = static_cast<Applied>(applied);
    key.QueryString(kFingerprint, record.fingerprint);
    key.QueryString(kTaskProgram, record.taskProgram);
    return record;
}

LSTATUS WriteApplied(Applied applied, const std::wstring& fingerprint) {
    RegistryKey key;
    LSTATUS status = key.Create(HKEY_LOCAL_MACHINE, AppliedPolicyKey, KEY_SET_VALUE);
    if (status == ERROR_SUCCESS)
        status = key.SetDword(kApplied, static_cast<DWORD>(applied));
    if (status == ERROR_SUCCESS)
        status = key.SetString(kFingerprint, fingerprint);
    return status;
}

std::wstring NotRecordedLine() {
    return Text(IDS_POLICY_NOT_RECORDED, {AppliedPolicyKey});
}

// The message of a step done whose record could not be written: said, with the registry's code.
UserMessage Recorded(UserMessage done, LSTATUS written) {
    if (written == ERROR_SUCCESS)
        return done;
    return Warn(done.text + L"\n" + NotRecordedLine(), Outcome::RegistryError);
}

// The rounds of xxHash32 over four lanes: enough to tell a changed picture, at a small part of the time
// that reading it from a share takes, in a 32-bit program too.
class PictureHash {
public:
    void Add(const unsigned char* bytes, size_t count) {
        length_ += count;
        while (count > 0) {
            const size_t take = std::min(count, sizeof(block_) - filled_);
            std::memcpy(block_ + filled_, bytes, take);
            filled_ += take;
            bytes += take;
            count -= take;
            if (filled_ == sizeof(block_)) {
                Round();
                filled_ = 0;
            }
        }
    }
    uint64_t Value() const {
        uint64_t value = length_ * 0x9E3779B97F4A7C15ull;
        for (const uint32_t lane : lanes_)
            value = (value ^ lane) * 0x100000001B3ull;
        for (size_t i = 0; i < filled_; ++i)
            value = (value ^ block_[i]) * 0x100000001B3ull;
        return value;
    }

private:
    static uint32_t Rotated(uint32_t x, int by) { return (x << by) | (x >> (32 - by)); }
    void Round() {
        for (int lane = 0; lane < 4; ++lane) {
            uint32_t word;
            std::memcpy(&word, block_ + lane * 4, 4);
            lanes_[lane] = Rotated(lanes_[lane] + word * 2246822519u, 13) * 2654435761u;
        }
    }
    uint32_t lanes_[4] = {2654435761u + 2246822519u, 2246822519u, 0, 0u - 2654435761u};
    unsigned char block_[16] = {};
    size_t filled_ = 0;
    uint64_t length_ = 0;
};

bool HashOfFile(const std::wstring& path, uint64_t& hash) {
    const UniqueKernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                                nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file)
        return false;
    PictureHash picture;
    std::vector<unsigned char> buffer(1 << 20);
    DWORD read = 0;
    while (::ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
        if (read == 0) {
            hash = picture.Value();
            return true;
        }
        picture.Add(buffer.data(), read);
    }
    return false;
}

// Made once for the installed program: the task then runs that copy, in Program Files.
UserMessage MakeTask(const AppliedRecord& applied, const std::wstring& programFolder) {
    if (!applied.taskProgram.empty() && FileExists(applied.taskProgram))
        return GoOn();
    const TaskProgram program = InstallTaskProgram(programFolder);
    if (Stops(program.fault))
        return program.fault;
    RegisterEventLogSource(program.path);
    if (const HRESULT registered = RegisterTask(PolicyTask, program.path); FAILED(registered))
        return Fail(Text(IDS_POLICY_TASK_NOT_MADE, {TaskErrorText(registered)}), Outcome::Failed);
    RegistryKey key;
    LSTATUS status = key.Create(HKEY_LOCAL_MACHINE, AppliedPolicyKey, KEY_SET_VALUE);
    if (status == ERROR_SUCCESS)
        status = key.SetString(kTaskProgram, program.path);
    return status == ERROR_SUCCESS ? GoOn() : Warn(NotRecordedLine(), Outcome::RegistryError);
}

// What decides whether the organisation's picture is made again: the picture's bytes, the choice, the
// screen's size, the Windows target and the program's version, as one text. Empty when the picture
// cannot be read.
std::wstring PolicyFingerprint(const std::wstring& picture, const PictureChoice& choice) {
    uint64_t hash = 0;
    if (!HashOfFile(picture, hash))
        return L"";
    const SIZE screen = PrimaryScreenPixels();
    const std::optional<FileVersion> version = ReadFileVersion(GetProgramPath());
    wchar_t text[160];
    std::swprintf(text, 160, L"%016llX %d %d %d %ldx%ld %d %ls", static_cast<unsigned long long>(hash),
                  static_cast<int>(choice.placement), choice.allShapes, choice.sharpSignIn, screen.cx, screen.cy,
                  static_cast<int>(ThisWindowsTarget()), version ? version->Text().c_str() : L"");
    return text;
}

PolicyRun PutPicture(const Policies& policies, const PictureChoice& choice, const AppliedRecord& applied,
                     const std::wstring& programFolder, const InstallWatch& watch) {
    const std::wstring fingerprint = PolicyFingerprint(policies.picture, choice);
    if (fingerprint.empty())
        return {Warn(Text(IDS_POLICY_PICTURE_UNREADABLE, {policies.picture}), Outcome::NoSuchFile), true};
    if (applied.applied == Applied::Picture && applied.fingerprint == fingerprint)
        return {Inform(Text(IDS_POLICY_PICTURE_IN_PLACE))};
    UserMessage installed = InstallLogonBackground(policies.picture, programFolder, watch, choice);
    if (installed.outcome != Outcome::Done) {
        installed.text = Text(IDS_POLICY_PICTURE_NOT_INSTALLED, {policies.picture}) + L"\n" + installed.text;
        return {installed, installed.outcome != Outcome::Cancelled};
    }
    installed.text = Text(IDS_POLICY_PICTURE_INSTALLED, {policies.picture}) + L"\n" + installed.text;
    return {Recorded(installed, WriteApplied(Applied::Picture, fingerprint)), true};
}

PolicyRun NextPicture(const Policies& policies, const PictureChoice& choice, const std::wstring& programFolder,
                      const InstallWatch& watch) {
    const RotationRecord record = ReadRotation(PolicyRotationKey);
    if (record.folder != policies.rotationFolder || record.order != policies.rotationOrder) {
        RotationRecord fresh;
        fresh.key = PolicyRotationKey;
        fresh.folder = policies.rotationFolder;
        fresh.order = policies.rotationOrder;
        if (WriteRotation(fresh) != ERROR_SUCCESS)
            return {Fail(NotRecordedLine(), Outcome::RegistryError), true};
    }
    RotationRun run = ShowNextPicture(choice, programFolder, watch, PolicyRotationKey);
    if (run.message.outcome != Outcome::Done)
        return {run.message, run.message.outcome != Outcome::Cancelled};
    return {Recorded(run.message, WriteApplied(Applied::Rotation, L"")), true};
}

// Only what the policies had set: a picture the user installed before any policy stays.
PolicyRun TakeBack(const AppliedRecord& applied, const InstallWatch& watch) {
    if (applied.applied == Applied::Nothing)
        return {Inform(Text(IDS_POLICY_NONE))};
    UserMessage restored = RestoreLogonBackground(watch);
    if (restored.outcome != Outcome::Done)
        return {restored, restored.outcome != Outcome::Cancelled};
    restored.text = Text(IDS_POLICY_TAKEN_BACK) + L"\n" + restored.text;
    const LSTATUS rotation = ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, PolicyRotationKey);
    LSTATUS written = rotation == ERROR_SUCCESS || rotation == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rotation;
    if (written == ERROR_SUCCESS)
        written = WriteApplied(Applied::Nothing, L"");
    return {Recorded(restored, written), true};
}

} // namespace

PolicyRun ApplyPolicies(const PictureChoice& userChoice, const std::wstring& programFolder,
                        const InstallWatch& watch) {
    const Policies policies = ReadPolicies();
    const AppliedRecord applied = ReadApplied();
    const UserMessage task = MakeTask(applied, programFolder);
    const PictureChoice choice = PolicyChoice(policies, userChoice);
    PolicyRun run = !policies.picture.empty() ? PutPicture(policies, choice, applied, programFolder, watch)
                    : policies.SetsRotation()  ? NextPicture(policies, choice, programFolder, watch)
                                               : TakeBack(applied, watch);
    // The task's fault is told after what was done, and stops only a run that went well.
    if (!task.text.empty()) {
        run.message.text += L"\n" + task.text;
        run.logged = true;
        if (run.message.outcome == Outcome::Done && Stops(task)) {
            run.message.outcome = task.outcome;
            run.message.icon = task.icon;
        }
    }
    return run;
}
