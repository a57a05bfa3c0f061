#include "background/InstallSteps.h"

#include "common/Files.h"
#include "common/InstallLock.h"
#include "common/Job.h"
#include "common/Language.h"
#include "common/OwnFolders.h"
#include "common/PictureSize.h"
#include "common/RunFolder.h"
#include "common/Text.h"
#include "common/WindowsVersion.h"
#include "resources/Texts.h"

#include <memory>
#include <optional>
#include <vector>

namespace {

std::wstring FullPath(const std::wstring& path) {
    if (path.empty())
        return {};
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (n == 0)
            return {};
        if (n < buffer.size())
            return std::wstring(buffer.data(), n);
        buffer.resize(n);
    }
}

// Waits for any other install or restore on the machine; what to say when this one must not go on.
UserMessage WaitForOtherRuns(InstallLock& lock, const InstallWatch& watch, UINT cancelled) {
    const auto waiting = [&] {
        if (watch.stage)
            watch.stage(InstallStage::WaitingForAnother);
    };
    switch (lock.Take(watch.cancel, waiting)) {
    case LockResult::Taken:
        return GoOn();
    case LockResult::Cancelled:
        return Warn(Text(cancelled), Outcome::Cancelled);
    case LockResult::HeldTooLong:
        break;
    }
    return Warn(InstallLockHeldTooLongText(), Outcome::Failed);
}

// What the image's header tells of it.
SourcePicture ReadSourcePicture(const std::wstring& image) {
    const std::vector<unsigned char> header = PictureFileStart(image);
    const auto [width, height] = PictureSizeOf(header);
    return {PictureFormatOf(header), ExifOrientation(header) >= 5, width, height};
}

// Only the formats the converter is meant to read reach it, whatever the file's name: not a drawing or a
// script, which could make it read, write or start other things. A picture far too large is refused
// before the converter spends minutes and gigabytes on it.
UserMessage CheckPicture(const std::wstring& image, const SourcePicture& picture) {
    if (picture.format == PictureFormat::Unknown)
        return Warn(Text(IDS_INSTALL_NOT_A_PICTURE, {image.substr(image.find_last_of(L'\\') + 1), ReadableFormats()}),
                    Outcome::NotConverted);
    if (TooLargeToConvert(picture.width, picture.height))
        return Warn(Text(IDS_INSTALL_PICTURE_TOO_LARGE,
                         {std::to_wstring(picture.width), std::to_wstring(picture.height),
                          std::to_wstring(MaxConvertedPixels / 1000000), std::to_wstring(MaxConvertedSide)}),
                    Outcome::TooLarge);
    return GoOn();
}

// One install; each step goes on from what the ones before found, and the target does what is its own.
class Install {
public:
    Install(Target& target, const std::wstring& fileBoxText, const std::wstring& programFolder,
            const InstallWatch& watch, const PictureChoice& choice)
        // Resolved once, so the file tested is the file converted.
        : target_(target), image_(ImageFileFromBox(fileBoxText)), programFolder_(programFolder), watch_(watch),
          choice_(choice) {}

    // The image, the folder the pictures go to, the converter, and what the image's header tells.
    UserMessage Check() {
        if (image_.empty() || !FileExists(image_))
            return Warn(Text(IDS_INSTALL_NO_SUCH_FILE), Outcome::NoSuchFile);
        if (UserMessage made = target_.MakeFolder(); Stops(made))
            return made;
        // The converter is started by its full path: without it there is nothing to run.
        if (!FileExists(ConverterProgram(programFolder_)))
            return Warn(Text(IDS_CONVERSION_NOT_CONVERTED), Outcome::NotConverted);
        picture_ = ReadSourcePicture(image_);
        return CheckPicture(image_, picture_);
    }

    // Once any other install or restore on the machine has ended, in a folder of the run's own.
    UserMessage Lock() {
        lock_.emplace();
        if (UserMessage waited = WaitForOtherRuns(*lock_, watch_, IDS_CONVERSION_CANCELLED); Stops(waited))
            return waited;
        runName_ = RunName();
        folder_.emplace(runName_);
        if (folder_->Path().empty())
            return Warn(folder_->Fault(), Outcome::FolderNotMade);
        return GoOn();
    }

    // The target's pictures, each made whole; the installed ones stay untouched until they have passed
    // every check.
    UserMessage Convert() {
        ::DeleteFileW(ConvertedImageFile().c_str());
        const std::vector<ConverterOutput>& outputs = target_.Plan(folder_->Path());
        if (watch_.stage)
            watch_.stage(InstallStage::Converting);
        const RunResult run = RunConverter(image_, programFolder_, outputs, choice_.placement, picture_,
                                           folder_->Path(), watch_.cancel, target_.Format());
        if (const UserMessage fault = ConversionFault(run, outputs, watch_.cancel); Stops(fault))
            return fault;
        // The last conversion stays in the working folder.
        ::CopyFileW(outputs.front().path.c_str(), ConvertedImageFile().c_str(), FALSE);
        return GoOn();
    }

    UserMessage Commit() { return target_.PutInPlace(runName_); }

private:
    Target& target_;
    const std::wstring image_, programFolder_;
    const InstallWatch& watch_;
    const PictureChoice& choice_;
    SourcePicture picture_;
    // Released after the run's folder has gone.
    std::optional<InstallLock> lock_;
    std::wstring runName_;
    std::optional<RunFolder> folder_;
};

} // namespace

std::wstring ConvertedImageFile() { return DataFolder() + L"Work\\" + ConvertedName; }

std::wstring ImageFileFromBox(const std::wstring& fileBoxText) {
    // Explorer's "Copy as path" puts the path in double quotes.
    std::wstring text = Trim(fileBoxText);
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"')
        text = Trim(text.substr(1, text.size() - 2));
    return FullPath(text);
}

UserMessage InstallLogonBackground(const std::wstring& fileBoxText, const std::wstring& programFolder,
                                   const InstallWatch& watch, const PictureChoice& choice) {
    const std::unique_ptr<Target> target = TargetFor(ThisWindowsTarget(), choice);
    if (!target)
        return Warn(Text(IDS_INSTALL_NOT_SERVED), Outcome::NotServed);
    Install install(*target, fileBoxText, programFolder, watch, choice);
    if (UserMessage checked = install.Check(); Stops(checked))
        return checked;
    if (UserMessage locked = install.Lock(); Stops(locked))
        return locked;
    if (UserMessage converted = install.Convert(); Stops(converted))
        return converted;
    return install.Commit();
}

UserMessage RestoreLogonBackground(const InstallWatch& watch) {
    const std::unique_ptr<Target> target = TargetFor(ThisWindowsTarget());
    if (!target)
        return Warn(Text(IDS_INSTALL_NOT_SERVED), Outcome::NotServed);
    InstallLock lock;
    if (UserMessage waited = WaitForOtherRuns(lock, watch, IDS_RESTORE_CANCELLED); Stops(waited))
        return waited;
    return target->Restore();
}
