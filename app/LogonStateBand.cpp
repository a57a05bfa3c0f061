#include "app/LogonStateBand.h"

#include "background/InstallSteps.h"
#include "background/LogonActions.h"
#include "background/Rotation.h"
#include "common/Files.h"
#include "common/Language.h"
#include "common/PictureSize.h"
#include "common/RunFolder.h"
#include "common/Screen.h"
#include "common/Text.h"
#include "common/WindowsVersion.h"
#include "resources/Texts.h"
#include "ui/Dpi.h"
#include "ui/PreviewDecoder.h"

#include <utility>

namespace {

constexpr UINT WM_READLOGONSTATE = WM_APP + 1;
constexpr UINT WM_PICTUREDECODED = WM_APP + 2;

// The links the reasons may hold, by id, for the markup and the clicks alike.
constexpr wchar_t kSwitchOnLink[] = L"switchon";
constexpr wchar_t kSetAsideLink[] = L"setaside";
constexpr wchar_t kAllReasonsLink[] = L"all";

std::wstring Link(const wchar_t* id, const std::wstring& text) {
    return L"<a id=\"" + std::wstring(id) + L"\">" + text + L"</a>";
}

// A picture that changes at each sign-in: from where, which comes next, how the last change went. Among
// the reasons, where a long folder's name may wrap.
std::vector<std::wstring> RotationLines() {
    const RotationRecord rotation = ReadRotation();
    if (rotation.folder.empty())
        return {};
    std::vector<std::wstring> lines = RotationNotes(rotation, ReadRotationTask());
    lines.insert(lines.begin(), Text(IDS_MAIN_BAND_ROTATION_LINE, {RotationStatusLine(rotation)}));
    return lines;
}

// A control's place in the window's client area.
RECT PlaceIn(HWND control, HWND window) {
    RECT r;
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A picture of a format the system has no codec for (HEIC and WebP on Windows 7), made by the converter
// as a JPEG of the preview's size in a folder of its own, then decoded and placed as any other.
DecodedPicture ConvertedPreview(const PictureRequest& request, const CancelToken& cancel) {
    const PictureFormat format = PictureFormatOf(PictureFileStart(request.path));
    if (format == PictureFormat::Unknown)
        return {UniqueBitmap(), DecodeOutcome::Unreadable};
    const RunFolder folder(RunName());
    const std::wstring jpeg = folder.Path() + L"preview.jpg";
    const RunResult run =
        RunPreviewConverter(request.path, format, GetProgramFolder(), request.box, jpeg, folder.Path(), cancel.Event());
    if (const UserMessage fault = ConversionFault(run, {{jpeg, request.box.cx, request.box.cy}}, cancel.Event());
        Stops(fault))
        return {UniqueBitmap(), fault.outcome == Outcome::TooLarge   ? DecodeOutcome::TooLarge
                                : fault.outcome == Outcome::Cancelled ? DecodeOutcome::Cancelled
                                                                      : DecodeOutcome::Unreadable};
    return DecodePictureAsNobody(jpeg, request.box, request.proportions, request.placement, cancel.Event());
}

} // namespace

std::wstring ReasonLine(const IgnoredReason& reason) {
    if (reason.kind == ReasonKind::SwitchedOff)
        return reason.text + L" " + Link(kSwitchOnLink, Text(IDS_MAIN_BAND_SWITCH_ON_LINK));
    if (reason.kind == ReasonKind::ResolutionPictures)
        return reason.text + L" " + Link(kSetAsideLink, Text(IDS_MAIN_BAND_SET_ASIDE_LINK, {SetAsideFolderName}));
    return reason.text;
}

TLogonStateBand::TLogonStateBand(TImage& picture, TLabel& status, TLinkLabel& reasons)
    : picture_(picture), status_(status), reasons_(reasons) {}

TLogonStateBand::~TLogonStateBand() = default;

void TLogonStateBand::Start(TForm& window, std::function<void(const Policies&)> policiesRead) {
    form_ = &window;
    policiesRead_ = std::move(policiesRead);
    const HWND handle = window.Handle();
    lockScreen_ = ThisWindowsTarget() == LogonTarget::LockScreen;
    // Read once the window has painted: a large picture never holds up the first paint.
    pictures_ = std::make_unique<PictureLoader>(handle, WM_PICTUREDECODED, ConvertedPreview);
    readPosted_ = ::PostMessageW(handle, WM_READLOGONSTATE, 0, 0);
}

bool TLogonStateBand::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ACTIVATE:
        // Another tool may have changed the state meanwhile.
        if (LOWORD(wParam) != WA_INACTIVE && !readPosted_ && form_)
            readPosted_ = ::PostMessageW(form_->Handle(), WM_READLOGONSTATE, 0, 0);
        return false;
    case WM_READLOGONSTATE:
        readPosted_ = false;
        Read();
        return true;
    case WM_PICTUREDECODED: {
        const auto slot = static_cast<PictureSlot>(wParam);
        std::optional<DecodedPicture> picture = pictures_->Take(slot, lParam);
        if (!picture)
            return true; // asked for again since, or no longer wanted
        if (slot == PictureSlot::Installed) {
            installedUnreadable_ = !*picture;
            installedPicture_ = std::move(picture->bitmap);
            // A restore may have deleted the file while it was read: the name stays until the last
            // reader lets go, so the state read then can still have shown it.
            Read();
        } else {
            preview_ = std::move(*picture);
            ShowPicture();
        }
        return true;
    }
    }
    return false;
}

void TLogonStateBand::Read() {
    std::wstring status;
    std::vector<std::wstring> reasons;
    std::pair<int64_t, uint64_t> installed;
    if (lockScreen_) {
        lockState_ = ReadLockScreenState();
        status = LockScreenStatusLine(lockState_);
        for (const LockScreenIgnored& reason : ReasonsTheLockScreenMayDiffer(lockState_))
            reasons.push_back(reason.text);
        installedFile_ = lockState_.pictureThere ? lockState_.picture : std::wstring();
        installed = {lockState_.bytes, lockState_.written};
    } else {
        state_ = ReadLogonBackgroundState();
        status = LogonStatusLine(state_);
        for (const IgnoredReason& reason : ReasonsItMayBeIgnored(state_)) {
            if (reason.kind == ReasonKind::Windows8OrLater)
                status = reason.text + L"\n" + status;
            else
                reasons.push_back(ReasonLine(reason));
        }
        installedFile_ = state_.installed ? LogonBackgroundFile() : std::wstring();
        installed = {state_.bytes, state_.written};
    }
    const std::vector<std::wstring> rotation = RotationLines();
    reasons.insert(reasons.begin(), rotation.begin(), rotation.end());
    const Policies policies = ReadPolicies();
    if (const std::wstring organisation = SetByOrganisationLine(policies); !organisation.empty())
        status = organisation + L"\n" + status;
    // Unchanged, nothing is touched: activation reads the state again every time.
    if (status != status_.FullText() || Join(reasons, L"\n") != shownReasons_)
        ShowState(status, reasons);

    // The picture is decoded again only when its file has changed.
    if (installedFile_.empty()) {
        pictures_->Cancel(PictureSlot::Installed);
        installedPicture_.Reset();
    } else if (pictures_->Load(PictureSlot::Installed,
                               {installedFile_, PictureRoom(), {}, Placement::Stretch, installed})) {
        installedUnreadable_ = false;
    }
    ShowPicture();
    if (policiesRead_)
        policiesRead_(policies);
}

void TLogonStateBand::ShowState(const std::wstring& status, std::vector<std::wstring> reasons) {
    const TForm::FitOnce fit(*form_);
    shownReasons_ = Join(reasons, L"\n");
    status_.SetText(status);
    // The reasons below the status, which may take more than one line; the window grows to hold them.
    const RECT label = PlaceIn(status_.Handle(), form_->Handle()), was = PlaceIn(reasons_.Handle(), form_->Handle());
    const int top = label.bottom + Scaled(5);
    ::SetWindowPos(reasons_.Handle(), nullptr, label.left, top, was.right - was.left, was.bottom - was.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    // Reasons that do not fit even so make way for a link to all of them.
    reasons_.SetText(shownReasons_);
    const int room = form_->LargestContentBottom() - top;
    while (reasons.size() > 1 && reasons_.IdealHeight() > room) {
        reasons.pop_back();
        reasons_.SetText(Join(reasons, L"\n") + L"\n" + Link(kAllReasonsLink, Text(IDS_MAIN_BAND_ALL_REASONS_LINK)));
    }
    ::SetWindowPos(reasons_.Handle(), nullptr, 0, 0, was.right - was.left, reasons_.IdealHeight(),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE TLogonStateBand::PictureRoom() const {
    RECT r;
    ::GetClientRect(picture_.Handle(), &r);
    return {r.right - 2, r.bottom - 2};
}

void TLogonStateBand::ShowPicture() {
    HBITMAP picture = nullptr;
    UINT text = 0;
    if (preview_.bitmap) {
        picture = preview_.bitmap.Get();
        text = IDS_MAIN_BAND_PREVIEW;
    } else if (preview_.outcome == DecodeOutcome::TooLarge) {
        text = IDS_MAIN_BAND_TOO_LARGE;
    } else if (installedFile_.empty()) {
        text = lockScreen_ ? IDS_MAIN_BAND_NO_LOCK_SCREEN_PICTURE : IDS_MAIN_BAND_STOCK_PICTURE;
    } else if (installedPicture_) {
        picture = installedPicture_.Get();
    } else if (installedUnreadable_) {
        // While a preview is made, what the box will show is on its way.
        text = pictures_->Pending(PictureSlot::Preview) ? IDS_MAIN_BAND_MAKING_PREVIEW : IDS_MAIN_BAND_UNREADABLE;
    }
    picture_.SetPicture(picture, text ? Text(text) : std::wstring());
}

// Shown as the conversion will make it: in the screen's shape. Even whether the file exists is left to
// the worker: on a network path that can take seconds.
void TLogonStateBand::Preview(const std::wstring& fileBoxText, Placement placement) {
    const std::wstring image = ImageFileFromBox(fileBoxText);
    if (image == previewFile_ && placement == previewPlacement_)
        return;
    previewFile_ = image;
    previewPlacement_ = placement;
    StopPreview();
    // The picture shown stays until the new one is there; what was said of the last file does not.
    if (image.empty() || !preview_)
        preview_ = {};
    if (!image.empty())
        pictures_->Load(PictureSlot::Preview, {image, PictureRoom(), PrimaryScreenPixels(), placement});
    ShowPicture();
}

void TLogonStateBand::StopPreview() { pictures_->Cancel(PictureSlot::Preview); }

void TLogonStateBand::StopDecoding() {
    StopPreview();
    // Forgotten too: the picture is decoded again when the state is next read.
    pictures_->Cancel(PictureSlot::Installed);
}

// The picture shows what is installed, until the file box changes again.
void TLogonStateBand::ShowInstalled() {
    StopPreview();
    preview_ = {};
    Read();
}

std::optional<UserMessage> TLogonStateBand::LinkClicked() {
    const std::wstring link = reasons_.ClickedLink();
    std::optional<UserMessage> failure;
    if (link == kSwitchOnLink) {
        if (const UserMessage switched =
                SetLogonBackgroundSwitch(true, Warn(Text(IDS_MAIN_BAND_SWITCH_ON_FAILED)));
            Stops(switched))
            failure = switched;
    } else if (link == kAllReasonsLink) {
        return Inform(lockScreen_ ? DescribeLockScreenState(lockState_) : DescribeLogonBackgroundState(state_));
    } else if (link == kSetAsideLink) {
        const std::wstring names = Join(SetResolutionPicturesAside(state_.resolutionPictures), L", ");
        std::wstring aside = AsTheUserKnowsIt(SetAsideFolder());
        aside.pop_back(); // without its closing backslash
        if (!names.empty())
            failure = Warn(Text(IDS_MAIN_BAND_MOVE_FAILED, {names, aside}));
    }
    Read();
    return failure;
}
