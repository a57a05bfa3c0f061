// Installing a logon background: the real converter, cmd.exe, registry and file system.
#include "background/InstallSteps.h"
#include "background/LogonActions.h"
#include "background/LogonState.h"
#include "background/Policy.h"
#include "background/RotationTask.h"
#include "common/InstallLock.h"
#include "common/Language.h"
#include "common/LateBound.h"
#include "common/OwnFolders.h"
#include "common/PictureSize.h"
#include "common/RunFolder.h"
#include "common/Screen.h"
#include "common/Text.h"
#include "tests/LogonBackgroundTest.h"
#include "tests/LoopbackServer.h"
#include "tests/Pixels.h"
#include "tests/SpokenLanguage.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// What a JPEG holds in its headers.
struct JpegInfo {
    bool valid = false;
    int width = 0, height = 0;
    bool progressive = false;
    std::vector<int> appMarkers; // APPn numbers
    bool comment = false;
    int components = 0; // 3 for YCbCr (or RGB), 4 for CMYK
};

JpegInfo ReadJpeg(const std::string& b) {
    JpegInfo info;
    if (b.size() < 4 || static_cast<unsigned char>(b[0]) != 0xFF || static_cast<unsigned char>(b[1]) != 0xD8)
        return info;
    size_t i = 2;
    const auto at = [&](size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(b[k])); };
    while (i + 4 <= b.size() && at(i) == 0xFF) {
        const unsigned marker = at(i + 1);
        const size_t length = at(i + 2) << 8 | at(i + 3);
        if (marker >= 0xE0 && marker <= 0xEF)
            info.appMarkers.push_back(static_cast<int>(marker - 0xE0));
        if (marker == 0xFE)
            info.comment = true;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            info.progressive = marker == 0xC2;
            info.height = static_cast<int>(at(i + 5) << 8 | at(i + 6));
            info.width = static_cast<int>(at(i + 7) << 8 | at(i + 8));
            info.components = static_cast<int>(at(i + 9));
            info.valid = true;
            return info;
        }
        i += 2 + length;
    }
    return info;
}

// What the converter's JPEG decoder makes of a picture stored at `stored`, told the size `hint` ("WxH"):
// the converter asks it for 1/d, d being the whole times the hint fits in the picture, and the decoder
// rounds that up to the next n/8. The size it decodes at, and whether it is the least of the scales the
// decoder can be asked for (8/8, 4/8, 3/8, 2/8 and 1/8) that still covers `need`.
struct JpegDecode {
    SIZE size;
    bool leastCovering;
};
JpegDecode DecodedAt(SIZE stored, const std::wstring& hint, SIZE need) {
    const auto at = [&](int eighths) {
        return SIZE{(stored.cx * eighths + 7) / 8, (stored.cy * eighths + 7) / 8};
    };
    const auto covers = [&](SIZE size) { return size.cx >= need.cx && size.cy >= need.cy; };
    int eighths = 8;
    if (const size_t x = hint.find(L'x'); x != std::wstring::npos) {
        const double d = std::min(static_cast<double>(stored.cx) / _wtoi(hint.c_str()),
                                  static_cast<double>(stored.cy) / _wtoi(hint.c_str() + x + 1));
        eighths = (8 + static_cast<int>(d) - 1) / static_cast<int>(d);
    }
    const int smaller[] = {0, 0, 1, 2, 3, 3, 3, 3, 4};
    const SIZE size = at(eighths);
    return {size, covers(size) && (smaller[eighths] == 0 || !covers(at(smaller[eighths])))};
}

class Install : public LogonBackgroundTest {
protected:
    static void ExpectMessage(const UserMessage& m, UserMessage::Icon icon, const std::wstring& text) {
        EXPECT_EQ(m.text, text) << Narrow(m.text);
        EXPECT_EQ(m.icon, icon);
        // Only a success informs; its outcome is the command line's 0.
        EXPECT_EQ(m.outcome == Outcome::Done, icon == UserMessage::Icon::Information);
    }
};

const std::wstring kSaved = L"The new Windows logon background has been saved successfully.";
const std::wstring kNoImage = L"The image file does not exist.";
const std::wstring kNotConverted = L"Failed to convert the image to JPG format in temp folder.";
const std::wstring kTooBig = L"The converted image file is too big, the limit is 256 KB.";
const std::wstring kRestored = L"The original logon background has been restored.";
const std::wstring kNotSaved = L"Failed to saved the new Windows logon background.";

TEST_F(Install, LargePictureBecomesAScreenSizedProgressiveJpeg) {
    PutOldBackground();
    ExpectMessage(InstallLogonBackground(Fixture(L"large.png")), UserMessage::Icon::Information, kSaved);

    const std::string jpeg = ReadBytes(LogonBackgroundFile());
    const JpegInfo info = ReadJpeg(jpeg);
    ASSERT_TRUE(info.valid);
    EXPECT_EQ(info.width, PrimaryScreenPixels().cx);
    EXPECT_EQ(info.height, PrimaryScreenPixels().cy);
    EXPECT_TRUE(info.progressive);
    EXPECT_LE(jpeg.size(), 256000u);
    EXPECT_GT(jpeg.size(), 10000u);
    for (int app : info.appMarkers)
        EXPECT_EQ(app, 0) << "profile or metadata segment APP" << app;
    EXPECT_FALSE(info.comment);

    EXPECT_EQ(Switch().type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(Switch().data, Dword(1));
    EXPECT_EQ(ReadBytes(ConvertedImageFile()), jpeg); // the copy in the temporary folder stays
    ExpectNoStagedPicture();
    ExpectNothingLeftInTheTemporaryFolder();
}

// Every failure of an install: its message, its outcome (the command line's exit code), and the
// background installed before left as it was.
TEST_F(Install, FailuresWarnWithTheirOutcomeAndKeepTheInstalledBackground) {
    TempFolder dir(L"failures");
    const std::wstring folder = dir.Path();
    WriteBytes(folder + L"fake.png", "\x89PNG\r\n\x1a\nand then no picture at all");
    const struct {
        const char* what;
        std::wstring fileBox;
        const char* standIn; // the stand-in converter's answer; nullptr: the real converter
        bool converter;
        FailingMachine machine;
        std::wstring message;
        Outcome outcome;
    } cases[] = {
        {"empty box", L"", nullptr, true, FailingMachine::AsItIs, kNoImage, Outcome::NoSuchFile},
        {"blanks only", L"  \t ", nullptr, true, FailingMachine::AsItIs, kNoImage, Outcome::NoSuchFile},
        {"missing file", folder + L"missing.png", nullptr, true, FailingMachine::AsItIs, kNoImage, Outcome::NoSuchFile},
        {"a folder", folder, nullptr, true, FailingMachine::AsItIs, kNoImage, Outcome::NoSuchFile},
        {"no oobe folder", Fixture(L"small.png"), nullptr, true, FailingMachine::NoOobeFolder,
         L"Unable to create the directory " + GetSystemDir() + L"oobe\\info\\backgrounds", Outcome::FolderNotMade},
        {"not an image", Fixture(L"notimage.png"), nullptr, true, FailingMachine::AsItIs,
         kNotConverted + L"\nnotimage.png is not a picture Brisvane can use: it takes JPEG, PNG, GIF, BMP, TIFF, WebP "
                         L"and HEIC files.",
         Outcome::NotConverted},
        {"a picture's signature before something else", folder + L"fake.png", nullptr, true, FailingMachine::AsItIs,
         L"The image file is damaged or incomplete.", Outcome::NotConverted},
        {"no converter", Fixture(L"small.png"), "1000", false, FailingMachine::AsItIs, kNotConverted,
         Outcome::NotConverted},
        {"too big", Fixture(L"small.png"), "256001", true, FailingMachine::AsItIs, kTooBig, Outcome::TooBig},
        {"copy refused", Fixture(L"small.png"), "1000", true, FailingMachine::FolderInTheWay, kNotSaved, Outcome::NotSaved},
        {"switch cannot be set", Fixture(L"small.png"), "1000", true, FailingMachine::UnopenableKey, kNotSaved,
         Outcome::RegistryError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        std::optional<StandInProgram> standIn;
        if (c.standIn)
            standIn.emplace(c.standIn, L"standin-program", c.converter);
        const PreparedMachine machine(c.machine);
        ASSERT_TRUE(machine.Ready());

        const UserMessage m = InstallLogonBackground(c.fileBox, standIn ? standIn->program.Path() : GetProgramFolder());
        ExpectMessage(m, UserMessage::Icon::Warning, c.message);
        EXPECT_EQ(static_cast<int>(m.outcome), static_cast<int>(c.outcome));
        machine.ExpectUntouched();
    }
}

TEST_F(Install, SizeLimitIs256000Bytes) {
    const struct {
        const char* size;
        bool installed;
    } cases[] = {{"256000", true}, {"256001", false}, {"none", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        PutOldBackground();
        StandInProgram standIn(c.size);
        const UserMessage m = InstallLogonBackground(Fixture(L"small.png"), standIn.program.Path());
        if (c.installed) {
            ExpectMessage(m, UserMessage::Icon::Information, kSaved);
            EXPECT_EQ(GetFileSizeByName(LogonBackgroundFile()), 256000);
            EXPECT_EQ(Switch().data, Dword(1));
        } else {
            ExpectMessage(m, UserMessage::Icon::Warning, std::string(c.size) == "none" ? kNotConverted : kTooBig);
            ExpectOldBackgroundKept();
        }
    }
}

// A picture made at the quality its share's first one found may come out over the limit all the same:
// each such is made again on its own, and the set is installed whole.
TEST_F(Install, APictureOverTheLimitAtTheQualityItWasGivenIsMadeAgainOnItsOwn) {
    StandInProgram standIn("1000 0 256001");
    ExpectMessage(InstallLogonBackground(Fixture(L"small.png"), standIn.program.Path(), {}, {Placement::Fill, true}),
                  UserMessage::Icon::Information, kSaved);
    // Two shares (one on a machine of one processor), each led by a picture that finds its own quality;
    // then a run for each of the others: every picture is made once or twice, each run after the shares
    // makes one.
    const auto calls = standIn.Calls();
    std::map<std::wstring, int> times;
    for (const auto& call : calls)
        for (const std::wstring& name : call.written)
            ++times[name];
    size_t leaders = 0;
    for (const auto& [name, made] : times) {
        EXPECT_TRUE(made == 1 || made == 2) << Narrow(name) << " made " << made << " times";
        leaders += made == 1;
    }
    EXPECT_EQ(times.size(), std::size(ShapePictures) + 1);
    EXPECT_EQ(leaders, Processors() < 2 ? 1u : 2u);
    EXPECT_EQ(calls.size(), times.size());
    EXPECT_EQ(GetFileSizeByName(LogonBackgroundFile()), 1000);
    for (const ShapePicture& shape : ShapePictures)
        EXPECT_EQ(GetFileSizeByName(LogonBackgroundsFolder() + shape.name), 1000) << Narrow(shape.name);
    EXPECT_EQ(WrittenPictures().size(), std::size(ShapePictures));
    ExpectNothingLeftInTheTemporaryFolder();
}

// A picture that would take gigabytes is refused: before the converter starts where its header tells
// its size, by the converter's own limits where it does not. Nothing is left behind.
TEST_F(Install, PicturesTooLargeToConvertAreRefusedAndLeaveNothing) {
    const std::wstring kLimits =
        L"pictures of up to 250 megapixels and 65000 pixels a side can be converted.";
    const struct {
        const wchar_t* fixture;
        std::wstring message;
    } cases[] = {
        {L"bomb.png", L"The picture is 40000 x 40000 pixels, too large to convert: " + kLimits},
        {L"bomb.tif", L"The picture is 60000 x 60000 pixels, too large to convert: " + kLimits},
        {L"farbomb.tif", L"The picture is too large to convert: " + kLimits}, // the converter's limits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.fixture));
        PutOldBackground();
        const UserMessage m = InstallLogonBackground(Fixture(c.fixture));
        ExpectMessage(m, UserMessage::Icon::Warning, c.message);
        EXPECT_EQ(static_cast<int>(m.outcome), static_cast<int>(Outcome::TooLarge));
        ExpectOldBackgroundKept();
        ExpectNothingLeftInTheTemporaryFolder();
        EXPECT_EQ(CountProcesses(L"convert.exe"), 0);
    }
}

TEST_F(Install, HundredMegapixelPhotoStillInstalls) {
    ExpectMessage(InstallLogonBackground(Fixture(L"photo100.jpg")), UserMessage::Icon::Information, kSaved);
    const JpegInfo info = ReadJpeg(ReadBytes(LogonBackgroundFile()));
    EXPECT_EQ(info.width, PrimaryScreenPixels().cx);
    EXPECT_EQ(info.height, PrimaryScreenPixels().cy);
    ExpectNothingLeftInTheTemporaryFolder();
}

// Cancelled while the converter works on a large photo (with every shape, both converters): each is
// ended with all it started, and nothing changes.
TEST_F(Install, CancelEndsTheConverterAndChangesNothing) {
    for (const bool allShapes : {false, true}) {
        SCOPED_TRACE(allShapes ? "every shape" : "the screen's picture");
        PutOldBackground();
        const UniqueKernelHandle cancel(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        const int converters = allShapes && Processors() > 1 ? 2 : 1;
        std::thread canceller;
        const InstallWatch watch{cancel.Get(), [&](InstallStage stage) {
                                     if (stage != InstallStage::Converting)
                                         return;
                                     canceller = std::thread([&] {
                                         // Once the converters are at work.
                                         WaitUntil([&] { return CountProcesses(L"convert.exe") >= converters; },
                                                   10000);
                                         ::SetEvent(cancel.Get());
                                     });
                                 }};
        const UserMessage m =
            InstallLogonBackground(Fixture(L"photo100.jpg"), GetProgramFolder(), watch, {Placement::Fill, allShapes});
        canceller.join();
        ExpectMessage(m, UserMessage::Icon::Warning, L"The conversion was cancelled.");
        EXPECT_EQ(static_cast<int>(m.outcome), static_cast<int>(Outcome::Cancelled));
        EXPECT_EQ(CountProcesses(L"convert.exe"), 0);
        ExpectOldBackgroundKept();
        ExpectNothingLeftInTheTemporaryFolder();
    }
}

// One install or restore at a time on the machine: a second waits, says so, and may be cancelled while
// it waits. A lock of the name the program once used, which anyone could make, stops nothing.
TEST_F(Install, SecondInstallWaitsForTheFirstOrIsCancelledWhileWaiting) {
    enum class Other { Installs, InstallsAndIsCancelled, HoldsTheOldName };
    for (const Other other : {Other::Installs, Other::InstallsAndIsCancelled, Other::HoldsTheOldName}) {
        SCOPED_TRACE(static_cast<int>(other));
        PutOldBackground();
        // Another run holds the lock, on a thread of its own, until it is told to let go.
        const UniqueKernelHandle held(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        const UniqueKernelHandle letGo(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        std::thread holder([&] {
            if (other == Other::HoldsTheOldName) {
                const UniqueKernelHandle lock(::CreateMutexW(nullptr, TRUE, L"Global\\Brisvane.LogonBackground"));
                ::SetEvent(held.Get());
                ::WaitForSingleObject(letGo.Get(), 60000);
                ::ReleaseMutex(lock.Get());
                return;
            }
            InstallLock lock;
            lock.Take(nullptr, nullptr);
            ::SetEvent(held.Get());
            ::WaitForSingleObject(letGo.Get(), 60000);
        });
        ::WaitForSingleObject(held.Get(), 10000);
        const UniqueKernelHandle cancel(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        std::vector<InstallStage> stages;
        StandInProgram standIn("1000");
        const InstallWatch watch{cancel.Get(), [&](InstallStage stage) {
                                     stages.push_back(stage);
                                     if (stage == InstallStage::WaitingForAnother)
                                         ::SetEvent(other == Other::InstallsAndIsCancelled ? cancel.Get() : letGo.Get());
                                 }};
        const UserMessage m = InstallLogonBackground(Fixture(L"small.png"), standIn.program.Path(), watch);
        ::SetEvent(letGo.Get());
        holder.join();
        if (other == Other::InstallsAndIsCancelled) {
            EXPECT_EQ(static_cast<int>(m.outcome), static_cast<int>(Outcome::Cancelled));
            EXPECT_EQ(stages, std::vector<InstallStage>{InstallStage::WaitingForAnother});
            EXPECT_TRUE(standIn.Received().image.empty()) << "the converter ran";
            ExpectOldBackgroundKept();
        } else {
            ExpectMessage(m, UserMessage::Icon::Information, kSaved);
            EXPECT_EQ(stages, other == Other::Installs
                                  ? (std::vector<InstallStage>{InstallStage::WaitingForAnother, InstallStage::Converting})
                                  : std::vector<InstallStage>{InstallStage::Converting});
        }
    }
}

TEST(PictureSize, HeadersTellTheSizeWithoutDecoding) {
    const struct {
        const wchar_t* fixture;
        std::pair<int, int> size;
    } cases[] = {
        {L"red.jpg", {400, 300}},   {L"small.png", {320, 200}},      {L"red.gif", {40, 30}},
        {L"red.bmp", {40, 30}},     {L"bomb.png", {40000, 40000}},  {L"photo100.jpg", {12000, 8400}},
        {L"iphone.heic", {80, 40}}, // as stored (coded 80 x 64), turned when shown
        {L"clear.webp", {64, 64}},  {L"pages.tif", {40, 30}}, // the first page
        {L"bomb.tif", {60000, 60000}},
        {L"farbomb.tif", {0, 0}}, // told too far into the file: the converter's limits see to it
        {L"notimage.png", {0, 0}},  {L"no such file.png", {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.fixture));
        EXPECT_EQ(PictureSize(Fixture(c.fixture)), c.size);
    }
}

// Headers as the formats' writers lay them out: each known by its first bytes, whatever the name, with the
// size stored in it.
TEST(PictureSize, FormatsAreKnownByTheirFirstBytes) {
    const auto be32 = [](uint32_t n) {
        return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                           static_cast<char>(n)};
    };
    const auto box = [&](const std::string& type, const std::string& contents) {
        return be32(static_cast<uint32_t>(8 + contents.size())) + type + contents;
    };
    const auto ispe = [&](uint32_t width, uint32_t height) { return box("ispe", be32(0) + be32(width) + be32(height)); };
    // An HEIF file's brands, then its item properties: the picture, its tiles and its thumbnail.
    const auto heif = [&](const std::string& brands) {
        return box("ftyp", brands) + box("meta", be32(0) + box("hdlr", std::string(24, '\0')) +
                                                     box("iprp", box("ipco", ispe(512, 512) + ispe(4032, 3024) +
                                                                                 ispe(320, 240))));
    };
    using namespace std::string_literals;
    const std::string vp8 = "RIFF\x30\0\0\0WEBPVP8 \x20\0\0\0\x10\x02\x00\x9d\x01\x2a\x80\x07\x38\x04"s;
    const struct {
        const char* what;
        std::string bytes;
        PictureFormat format;
        std::pair<int, int> size;
    } cases[] = {
        {"JPEG", "\xFF\xD8\xFF\xC0\0\x11\x08\x01\x2C\x01\x90\x03"s, PictureFormat::Jpeg, {400, 300}},
        {"two bytes of JPEG", "\xFF\xD8 and text", PictureFormat::Unknown, {0, 0}},
        {"TIFF, little-endian, LONG sizes",
         "II*\0\x08\0\0\0\x02\0\0\x01\x04\0\x01\0\0\0\x20\x03\0\0\x01\x01\x04\0\x01\0\0\0\x58\x02\0\0"s,
         PictureFormat::Tiff, {800, 600}},
        {"TIFF, big-endian, SHORT sizes",
         "MM\0*\0\0\0\x08\0\x02\x01\0\0\x03\0\0\0\x01\x03\x20\0\0\x01\x01\0\x03\0\0\0\x01\x02\x58\0\0"s,
         PictureFormat::Tiff, {800, 600}},
        {"BigTIFF", "II+\0\x08\0\0\0"s, PictureFormat::Tiff, {0, 0}},
        {"lossy WebP", vp8, PictureFormat::WebP, {1920, 1080}},
        {"lossless WebP", "RIFF\x20\0\0\0WEBPVP8L\x10\0\0\0\x2f\x7f\xc7\x0d\x01"s, PictureFormat::WebP, {1920, 1080}},
        {"extended WebP", "RIFF\x40\0\0\0WEBPVP8X\x0a\0\0\0\x10\0\0\0\x3f\x9c\0\x3f\x9c\0"s, PictureFormat::WebP,
         {40000, 40000}},
        {"a RIFF that is no WebP", "RIFF\x20\0\0\0WAVEfmt "s, PictureFormat::Unknown, {0, 0}},
        {"HEIC", heif("heic" + be32(0) + "mif1heic"), PictureFormat::Heic, {4032, 3024}},
        {"HEIF holding HEIC", heif("mif1" + be32(0) + "mif1heic"), PictureFormat::Heic, {4032, 3024}},
        // The primary item, 7, has the third property: smaller than the coded picture's, the second.
        {"HEIC whose picture is cropped from a larger one",
         box("ftyp", "heic" + be32(0) + "mif1heic") +
             box("meta", be32(0) + box("pitm", be32(0) + "\0\x07"s) +
                             box("iprp", box("ipco", ispe(512, 512) + ispe(4096, 3072) + ispe(4032, 3024)) +
                                             box("ipma", be32(0) + be32(2) + "\0\x01\x01\x82\0\x07\x01\x83"s))),
         PictureFormat::Heic, {4032, 3024}},
        {"AVIF, in the same container", heif("avif" + be32(0) + "mif1avif"), PictureFormat::Unknown, {0, 0}},
        {"HEIF of another coding", heif("mif1" + be32(0) + "mif1miaf"), PictureFormat::Unknown, {0, 0}},
        {"a video", box("ftyp", "isom" + be32(0) + "isomavc1"), PictureFormat::Unknown, {0, 0}},
        {"HEIC cut short", heif("heic" + be32(0) + "mif1heic").substr(0, 60), PictureFormat::Heic, {0, 0}},
        {"SVG", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", PictureFormat::Unknown, {0, 0}},
        {"GIF cut short", "GIF8", PictureFormat::Unknown, {0, 0}},
        {"nothing", "", PictureFormat::Unknown, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(static_cast<int>(PictureFormatOf(bytes)), static_cast<int>(c.format));
        EXPECT_EQ(PictureSizeOf(bytes), c.size);
    }
}

TEST(PictureSize, TooLargeToConvertAbove250MegapixelsOr65000PixelsASide) {
    const struct {
        int width, height;
        bool tooLarge;
    } cases[] = {
        {0, 0, false},          {12000, 8400, false},  {20000, 12500, false}, {20000, 12501, true},
        {65000, 1000, false},   {65001, 1, true},      {1, 65001, true},      {40000, 40000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(TooLargeToConvert(c.width, c.height), c.tooLarge);
    }
}

// Where a converted picture, decoded to 160 x 90, is looked at, and what it should show there.
struct Spot {
    POINT at;
    COLORREF colour;
};
constexpr POINT left = {30, 45}, right = {130, 45}, top = {80, 15}, bottom = {80, 75};
constexpr COLORREF red = 0xFF0000, blue = 0x0000FF, black = 0x000000;

// Pictures as people bring them, each through the real converter and checked by the installed picture's
// pixels: turned upright by their orientation tag, the first frame of an animation or page of a TIFF,
// see-through parts on black, CMYK made sRGB, a phone's HEIC, a path in quotes; a picture cut short is
// refused, one with a harmless fault is not.
TEST_F(Install, PicturesAsPeopleBringThem) {
    const ComApartment com(COINIT_MULTITHREADED);
    const std::wstring kDamaged = L"The image file is damaged or incomplete.";
    const struct {
        const char* what;
        std::wstring fileBox;
        const std::wstring& message;
        std::vector<Spot> spots;
    } cases[] = {
        {"turned upside down (3)", Fixture(L"orientation3.jpg"), kSaved, {{left, blue}, {right, red}}},
        {"turned right (6)", Fixture(L"orientation6.jpg"), kSaved, {{top, red}, {bottom, blue}}},
        {"turned left (8)", Fixture(L"orientation8.jpg"), kSaved, {{top, blue}, {bottom, red}}},
        {"animated", Fixture(L"animated.gif"), kSaved, {{left, red}, {right, red}}},
        {"see-through", Fixture(L"clear.png"), kSaved, {{left, blue}, {right, black}}},
        {"CMYK", Fixture(L"cmyk.jpg"), kSaved, {{left, red}, {right, red}}},
        {"an iPhone's HEIC, turned by its irot", Fixture(L"iphone.heic"), kSaved, {{top, red}, {bottom, blue}}},
        {"a see-through WebP", Fixture(L"clear.webp"), kSaved, {{left, blue}, {right, black}}},
        {"a TIFF of two pages", Fixture(L"pages.tif"), kSaved, {{left, red}, {right, red}}},
        {"a PNG with a harmless fault", Fixture(L"badtextcrc.png"), kSaved, {}},
        {"a JPEG with a harmless fault", Fixture(L"extrabyte.jpg"), kSaved, {}},
        {"a path in quotes", L"  \"" + Fixture(L"red.jpg") + L"\" ", kSaved, {{left, red}}},
        {"a JPEG cut short", Fixture(L"cut.jpg"), kDamaged, {}},
        {"a PNG cut short", Fixture(L"cut.png"), kDamaged, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PutOldBackground();
        const UserMessage m = InstallLogonBackground(c.fileBox);
        ExpectMessage(m, &c.message == &kSaved ? UserMessage::Icon::Information : UserMessage::Icon::Warning,
                      c.message);
        ExpectNothingLeftInTheTemporaryFolder();
        if (&c.message != &kSaved) {
            EXPECT_EQ(static_cast<int>(m.outcome), static_cast<int>(Outcome::NotConverted));
            ExpectOldBackgroundKept();
            continue;
        }
        const JpegInfo info = ReadJpeg(ReadBytes(LogonBackgroundFile()));
        EXPECT_EQ(info.width, PrimaryScreenPixels().cx);
        EXPECT_EQ(info.components, 3); // never CMYK
        for (const Spot& spot : c.spots) {
            const Decoded decoded = Decode(LogonBackgroundFile(), {160, 90}, {}, spot.at);
            EXPECT_TRUE(Near(decoded.pixel, spot.colour))
                << std::hex << decoded.pixel << " at " << std::dec << spot.at.x << "," << spot.at.y;
        }
    }
}

// A picture the system's codecs may not read becomes a JPEG that they do, by the rules of an install:
// upright, on black where it is see-through, its first page, covering the preview's box, read as the
// format it is told whatever its name; a file of no known format starts nothing, and a cancelled run
// ends without a picture.
TEST(PreviewConverter, MakesAJpegOfWhatTheSystemMayNotRead) {
    const ComApartment com(COINIT_MULTITHREADED);
    const struct {
        const wchar_t* fixture;
        const wchar_t* name; // as the user's file is called
        std::vector<Spot> spots; // on the JPEG stretched to 160 x 90
        std::pair<int, int> size; // when it tells
    } cases[] = {
        {L"iphone.heic", L"IMG_0001.HEIC", {{top, red}, {bottom, blue}}, {}},
        {L"clear.webp", L"clear.webp", {{left, blue}, {right, black}}, {}},
        {L"pages.tif", L"scan.tiff", {{left, red}, {right, red}}, {}},
        {L"clear.webp", L"download.jpg", {{left, blue}, {right, black}}, {}},
        {L"large.png", L"large.png", {}, {160, 107}}, // 3000 x 2000 covering 160 x 90
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        const RunFolder folder(RunName());
        const std::wstring image = folder.Path() + c.name, jpeg = folder.Path() + L"preview.jpg";
        ASSERT_TRUE(::CopyFileW(Fixture(c.fixture).c_str(), image.c_str(), FALSE));
        const RunResult run = RunPreviewConverter(image, PictureFormatOf(PictureFileStart(image)), GetProgramFolder(),
                                                  {160, 90}, jpeg, folder.Path(), nullptr);
        EXPECT_EQ(run.end, RunEnd::Finished);
        EXPECT_EQ(run.exitCode, 0u) << Narrow(run.output);
        ASSERT_EQ(PictureFormatOf(PictureFileStart(jpeg)), PictureFormat::Jpeg);
        if (c.size.first) {
            EXPECT_EQ(PictureSize(jpeg), c.size);
        }
        for (const Spot& spot : c.spots) {
            const Decoded decoded = Decode(jpeg, {160, 90}, {16, 9}, spot.at);
            EXPECT_TRUE(Near(decoded.pixel, spot.colour))
                << std::hex << decoded.pixel << " at " << std::dec << spot.at.x << "," << spot.at.y;
        }
    }

    // The converter is told the format, and takes the first frame by its number.
    EXPECT_EQ(PreviewArguments(L"D:\\Photos\\IMG_0001.JPG", PictureFormat::Heic, {160, 90}, L"C:\\Temp\\run\\p.jpg"),
              L"-limit width 65000 -limit height 65000 -limit memory 768MiB -limit map 1GiB -limit disk 4GiB "
              L"-limit time 300 \"heic:D:\\Photos\\IMG_0001.JPG[0]\" -auto-orient -colorspace sRGB -background "
              L"\"#000000\" -alpha remove -strip -resize \"160x90^>\" -quality 92 \"jpeg:C:\\Temp\\run\\p.jpg\"");

    const RunFolder folder(RunName());
    const std::wstring jpeg = folder.Path() + L"preview.jpg";
    EXPECT_EQ(RunPreviewConverter(Fixture(L"notimage.png"), PictureFormat::Unknown, GetProgramFolder(), {160, 90}, jpeg,
                                  folder.Path(), nullptr)
                  .end,
              RunEnd::NotStarted);
    const UniqueKernelHandle cancel(::CreateEventW(nullptr, TRUE, TRUE, nullptr));
    EXPECT_EQ(RunPreviewConverter(Fixture(L"large80.png"), PictureFormat::Png, GetProgramFolder(), {160, 90}, jpeg,
                                  folder.Path(), cancel.Get())
                  .end,
              RunEnd::Cancelled);
    EXPECT_FALSE(FileExists(jpeg));
}

TEST_F(Install, ConverterCommandForAnOrdinaryName) {
    EXPECT_EQ(ConverterArguments(L"D:\\Pictures\\sea.png", {{L"C:\\Temp\\out.jpg", 1920, 1080}}),
              L"-limit width 65000 -limit height 65000 -limit memory 768MiB "
              L"-limit map 1GiB -limit disk 4GiB -limit time 300 \"D:\\Pictures\\sea.png[0]\" -auto-orient "
              L"-colorspace sRGB -background \"#000000\" -alpha remove -strip -interlace Plane "
              L"-define jpeg:extent=250kb ( -clone 0 -resize \"1920x1080!\" -write \"C:\\Temp\\out.jpg\" +delete ) null:");
    // More pictures: the first searched for its quality, the others at the quality read back from its file;
    // the screen's picture from the image itself, the shapes from a copy cut down step by step to the most
    // the shapes still to make need, and enlarged smoothly first where the image may be smaller. A shape
    // that leads before the screen's picture is made from the image in a step of its own.
    const std::wstring carry = L"+define jpeg:extent ( -define jpeg:size=8x8 \"";
    const struct {
        const char* what;
        std::vector<ConverterOutput> outputs;
        SourcePicture picture;
        std::wstring expected;
    } cases[] = {
        {"the screen's picture first",
         {{L"o.jpg", 1366, 768}, {L"a.jpg", 1024, 768, false}, {L"b.jpg", 900, 1440, false}},
         {},
         L"-define jpeg:extent=250kb ( -clone 0 -resize \"1366x768^\" -gravity center -crop 1366x768+0+0 +repage "
         L"+gravity -write \"o.jpg\" +delete ) " + carry + L"o.jpg\" +define jpeg:size -sample 1x1! ) +swap +repage "
         L"-layers merge -filter Triangle -resize \"1024x1440^<\" +filter -scale \"1024x1440^>\" ( -clone 0 -scale "
         L"\"1024x768^\" -gravity center -crop 1024x768+0+0 +repage +gravity -write \"a.jpg\" +delete ) -scale "
         L"\"900x1440^>\" ( -clone 0 -scale \"900x1440^\""},
        {"a shape first",
         {{L"b.jpg", 900, 1440, false}, {L"a.jpg", 1024, 768, false}},
         {},
         L"-define jpeg:extent=250kb -filter Triangle -resize \"1024x1440^<\" +filter -scale \"1024x1440^>\" "
         L"( -clone 0 -scale \"900x1440^\" -gravity center -crop 900x1440+0+0 +repage +gravity -write \"b.jpg\" "
         L"+delete ) " + carry + L"b.jpg\""},
        {"a shape before the screen's picture",
         {{L"b.jpg", 1920, 1200, false}, {L"o.jpg", 1920, 1080}, {L"a.jpg", 1600, 1200, false}},
         {},
         L"-define jpeg:extent=250kb ( -clone 0 -filter Triangle -resize \"1920x1200^<\" +filter -scale "
         L"\"1920x1200^\" -gravity center -crop 1920x1200+0+0 +repage +gravity -write \"b.jpg\" +delete ) " + carry +
         L"b.jpg\" +define jpeg:size -sample 1x1! ) +swap +repage -layers merge ( -clone 0 -resize \"1920x1080^\""},
        {"an image known to cover them",
         {{L"o.jpg", 1366, 768}, {L"a.jpg", 1024, 768, false}},
         {PictureFormat::Png, false, 3000, 2000},
         L"-layers merge -scale \"1024x768^>\" ( -clone 0 -scale \"1024x768^\""},
    };
    for (const auto& c : cases) {
        const std::wstring fill = ConverterArguments(L"D:\\a.png", c.outputs, Placement::Fill, c.picture);
        EXPECT_NE(fill.find(c.expected), std::wstring::npos) << c.what << ": " << Narrow(fill);
    }
}

// Which converter makes which pictures: two shares cut where the pixels of a share's first and last differ
// least, where two processors can run them and the picture, as the converter decodes it, is small enough
// to decode twice; each share's copies in the order they are cut down, those that need the most of the
// image first (a tall one before a larger wide one).
TEST(ConverterShares, SplitWhereTwoConvertersPayOff) {
    const std::vector<ConverterOutput> outputs = {{L"o", 1920, 1080}, {L"a", 1600, 1200, false},
                                                  {L"t", 900, 1440, false}, {L"b", 1024, 768, false}};
    const SourcePicture png{PictureFormat::Png, false, 3000, 2000};
    using Shares = std::vector<std::vector<std::wstring>>;
    const struct {
        const char* what;
        std::vector<ConverterOutput> outputs;
        SourcePicture picture;
        unsigned processors;
        Shares expected;
    } cases[] = {
        {"one processor", outputs, png, 1, {{L"o", L"t", L"a", L"b"}}},
        {"two processors", outputs, png, 2, {{L"o", L"t", L"a"}, {L"b"}}},
        {"the screen's picture not the largest",
         {{L"o", 1366, 768}, {L"c", 1920, 1200, false}, {L"a", 1600, 1200, false}, {L"b", 1024, 768, false}},
         png, 2, {{L"c", L"a"}, {L"o", L"b"}}},
        {"one picture", {outputs.front()}, png, 2, {{L"o"}}},
        // A shape not known: the copies by their larger side.
        {"a size not known", outputs, {PictureFormat::Png, false, 0, 0}, 2, {{L"o", L"a", L"t", L"b"}}},
        {"48 megapixels to decode", outputs, {PictureFormat::Png, false, 8000, 6000}, 2, {{L"o", L"t", L"a", L"b"}}},
        {"a JPEG of 48 megapixels, decoded at a quarter", outputs, {PictureFormat::Jpeg, false, 8000, 6000}, 2,
         {{L"o", L"t", L"a"}, {L"b"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Shares shares;
        for (const std::vector<ConverterOutput>& share : ConverterShares(c.outputs, c.picture, c.processors)) {
            shares.emplace_back();
            for (const ConverterOutput& output : share)
                shares.back().push_back(output.path);
        }
        EXPECT_EQ(shares, c.expected);
    }
}

TEST_F(Install, BlanksAroundThePathNeverReachTheConverter) {
    StandInProgram standIn("1000");
    const std::wstring image = Fixture(L"small.png");
    ExpectMessage(InstallLogonBackground(L"  \t" + image + L"  \r\n", standIn.program.Path()),
                  UserMessage::Icon::Information, kSaved);
    const auto call = standIn.Received();
    EXPECT_EQ(call.image, image);
    const std::wstring size = std::to_wstring(PrimaryScreenPixels().cx) + L"x" +
                              std::to_wstring(PrimaryScreenPixels().cy) + L"!";
    const std::vector<std::wstring> steps = {L"-auto-orient", L"-colorspace", L"sRGB", L"-background", L"#000000",
                                             L"-alpha", L"remove", L"-strip", L"-interlace",
                                             L"Plane", L"-define", L"jpeg:extent=250kb"};
    EXPECT_EQ(call.steps, steps);
    const std::vector<std::wstring> picture = {L"(", L"-clone", L"0", L"-resize", size, L"-write", call.output,
                                               L"+delete", L")", L"null:"};
    EXPECT_EQ(call.pictures, picture);
    // Written in the run's folder, the converter's working folder.
    EXPECT_EQ(call.output, L"000wallpapernew.jpg");
}

// A JPEG is decoded at the least of its decoder's scales that still covers the largest picture to make,
// on both its sides and upright; one its decoder cannot make smaller, and other pictures, as they are.
TEST_F(Install, AJpegIsDecodedNoLargerThanThePicturesNeed) {
    const SIZE screen = PrimaryScreenPixels(), turned = {screen.cy, screen.cx};
    const struct {
        const wchar_t* fixture;
        bool hinted;
        SIZE need; // as the file stores the picture
    } cases[] = {
        {L"huge.jpg", true, screen},
        {L"turnedphoto.jpg", true, turned}, // stored on its side: the decoder sees it so
        {L"red.jpg", false, {}},            // smaller than the screen
        {L"small.png", false, {}},
        {L"red.gif", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.fixture));
        StandInProgram standIn("1000");
        ExpectMessage(InstallLogonBackground(Fixture(c.fixture), standIn.program.Path()),
                      UserMessage::Icon::Information, kSaved);
        const std::wstring hint = standIn.Received().jpegSize;
        EXPECT_EQ(!hint.empty(), c.hinted) << Narrow(hint);
        if (c.hinted) {
            const auto [width, height] = PictureSizeOf(PictureFileStart(Fixture(c.fixture)));
            const JpegDecode decoded = DecodedAt({width, height}, hint, c.need);
            EXPECT_TRUE(decoded.leastCovering) << Narrow(hint) << " decodes " << decoded.size.cx << "x" << decoded.size.cy;
        }
        RestoreLogonBackground();
    }
}

// With every shape, two converters share the pictures (where two processors run them), in two runs by
// size, each led by its largest and decoding for the widest and the tallest of its own; a picture too
// large to decode twice is left to one. Every picture is written once.
TEST_F(Install, EveryShapeIsSharedByTwoConvertersUnlessThePictureIsLarge) {
    const struct {
        const wchar_t* fixture;
        size_t converters;
    } cases[] = {
        {L"huge.jpg", 2},    // 24 megapixels, decoded at 3/8: 3.4
        {L"large.png", 2},   // 6 megapixels
        {L"large80.png", 1}, // 80 megapixels
    };
    const auto sizeOf = [](const std::wstring& name) {
        for (const ShapePicture& shape : ShapePictures)
            if (name == shape.name)
                return SIZE{shape.width, shape.height};
        return PrimaryScreenPixels();
    };
    const auto pixels = [](SIZE size) { return int64_t{size.cx} * size.cy; };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.fixture));
        StandInProgram standIn("1000");
        ExpectMessage(InstallLogonBackground(Fixture(c.fixture), standIn.program.Path(), {}, {Placement::Stretch, true}),
                      UserMessage::Icon::Information, kSaved);
        const auto calls = standIn.Calls();
        EXPECT_EQ(calls.size(), Processors() < 2 ? 1 : c.converters);
        std::set<std::wstring> written;
        std::vector<std::pair<int64_t, int64_t>> runs; // the fewest and the most pixels of each
        for (const auto& call : calls) {
            SIZE largest = {0, 0};
            std::pair<int64_t, int64_t> run = {INT64_MAX, 0};
            for (const std::wstring& name : call.written) {
                EXPECT_TRUE(written.insert(name).second) << Narrow(name) << " written twice";
                const SIZE size = sizeOf(name);
                largest = {std::max(largest.cx, size.cx), std::max(largest.cy, size.cy)};
                run = {std::min(run.first, pixels(size)), std::max(run.second, pixels(size))};
            }
            ASSERT_FALSE(call.written.empty());
            EXPECT_EQ(pixels(sizeOf(call.written.front())), run.second) << Narrow(call.written.front()) << " leads";
            runs.push_back(run);
            if (!call.jpegSize.empty()) {
                const auto [width, height] = PictureSizeOf(PictureFileStart(Fixture(c.fixture)));
                EXPECT_TRUE(DecodedAt({width, height}, call.jpegSize, largest).leastCovering) << Narrow(call.jpegSize);
            }
        }
        if (runs.size() == 2) {
            EXPECT_TRUE(runs[0].first >= runs[1].second || runs[1].first >= runs[0].second);
        }
        EXPECT_EQ(written.size(), std::size(ShapePictures) + 1);
        RestoreLogonBackground();
    }
}

TEST_F(Install, RelativePathIsResolvedAgainstTheCurrentFolder) {
    TempFolder dir(L"relative");
    ::CopyFileW(Fixture(L"small.png").c_str(), (dir.Path() + L"sea.png").c_str(), FALSE);
    wchar_t previous[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    ::SetCurrentDirectoryW(dir.Path().c_str());
    const UserMessage m = InstallLogonBackground(L"sea.png");
    ::SetCurrentDirectoryW(previous);
    ExpectMessage(m, UserMessage::Icon::Information, kSaved);
    EXPECT_EQ(ReadJpeg(ReadBytes(LogonBackgroundFile())).width, PrimaryScreenPixels().cx);
}

// Every valid file name reaches the converter intact, and nothing else runs.
TEST_F(Install, AnyValidFileNameIsConvertedAndNothingElseRuns) {
    TempFolder dir(L"names");
    ::CreateDirectoryW((dir.Path() + L"%TEMP%").c_str(), nullptr);
    ::CreateDirectoryW((dir.Path() + L"a&b").c_str(), nullptr);
    const std::wstring names[] = {
        L"sea and sky.png",
        L"a & mkdir injected & b.png",
        L"100% real.png",
        L"%TEMP%.png",
        L"%%x%%.png",
        L"%TEMP%\\inside.png",
        L"%TEMP%\\%PATH%.png",
        L"!PATH! wow!.png",
        L"a^b^^c.png",
        L"(x) (y).png",
        L"it's.png",
        L"a;b=c,d.png",
        L"100% 'real'; a=b, c!.png",
        L"a&b\\x & y.png",
        L"\u00dcn\u00efc\u00f8d\u00e9 \u6f22\u5b57 \u03a9.png",
    };
    for (const std::wstring& name : names) {
        SCOPED_TRACE(Narrow(name));
        const std::wstring image = dir.Path() + name;
        ASSERT_TRUE(::CopyFileW(Fixture(L"small.png").c_str(), image.c_str(), FALSE));
        StandInProgram standIn("1000");
        ExpectMessage(InstallLogonBackground(image, standIn.program.Path()), UserMessage::Icon::Information,
                      kSaved);
        const auto call = standIn.Received();
        EXPECT_EQ(call.steps.size(), 12u);
        // No command interpreter reads the line: every name reaches the converter as it is.
        EXPECT_EQ(call.image, image);
        EXPECT_EQ(call.coder, L"png");
        EXPECT_EQ(call.output, L"000wallpapernew.jpg");
        ExpectNothingLeftInTheTemporaryFolder();
        EXPECT_FALSE(DirectoryExists(standIn.program.Path() + L"library\\injected"));
    }
}

TEST_F(Install, OddNamesInstallWithTheRealConverter) {
    TempFolder dir(L"real-names");
    for (const std::wstring name : {L"sea & sky (1).png", L"100% 'real'; a=b, c!.png", L"^\u00dcn\u00efc\u00f8d\u00e9 \u6f22.png"}) {
        SCOPED_TRACE(Narrow(name));
        ::CopyFileW(Fixture(L"small.png").c_str(), (dir.Path() + name).c_str(), FALSE);
        ::DeleteFileW(LogonBackgroundFile().c_str());
        ExpectMessage(InstallLogonBackground(dir.Path() + name), UserMessage::Icon::Information, kSaved);
        EXPECT_TRUE(ReadJpeg(ReadBytes(LogonBackgroundFile())).valid);
    }
}

// The warning names the folder as the user knows it, under system32, also where a 32-bit program on
// 64-bit Windows reaches it by another name.
TEST_F(Install, MissingOobeFolderWarnsAndTouchesNothing) {
    const std::wstring oobe = LogonSystemDir() + L"oobe";
    const std::wstring aside = LogonSystemDir() + L"oobe-aside";
    ASSERT_TRUE(::MoveFileW(oobe.c_str(), aside.c_str()));
    SetRawValue(HKEY_LOCAL_MACHINE, LogonBackgroundKey, LogonBackgroundValue, REG_DWORD, Dword(0), KEY_WOW64_64KEY);
    std::wstring fault;
    ASSERT_FALSE(MakeWorkFolder(fault).empty()) << Narrow(fault);
    WriteBytes(ConvertedImageFile(), "earlier conversion");
    const UserMessage m = InstallLogonBackground(Fixture(L"small.png"));
    const bool created = DirectoryExists(oobe);
    TempFolder::RemoveTree(oobe);
    ::MoveFileW(aside.c_str(), oobe.c_str());
    ExpectMessage(m, UserMessage::Icon::Warning,
                  L"Unable to create the directory " + GetSystemDir() + L"oobe\\info\\backgrounds");
    EXPECT_FALSE(created);
    EXPECT_EQ(ReadRawValue(HKEY_LOCAL_MACHINE, LogonBackgroundKey, LogonBackgroundValue, KEY_WOW64_64KEY).data,
              Dword(0));
    EXPECT_EQ(ReadBytes(ConvertedImageFile()), "earlier conversion");
}

// A decoy called convert.exe where cmd would look for one (the program folder it starts in, and the
// search path), which leaves a note when it runs.
class DecoyConverter {
public:
    explicit DecoyConverter(const std::wstring& programFolder) : path_(L"PATH", decoy_.Path() + L";" + SearchPath()) {
        for (const std::wstring& folder : {decoy_.Path(), programFolder}) {
            ::CopyFileW((GetProgramFolder() + L"tests\\StandInConverter.exe").c_str(),
                        (folder + L"convert.exe").c_str(), FALSE);
            WriteBytes(folder + L"standin.txt", "1000");
            folders_.push_back(folder);
        }
    }
    bool Ran() const {
        for (const std::wstring& folder : folders_) {
            WIN32_FIND_DATAW data;
            if (UniqueFind(::FindFirstFileW((folder + L"args.*.txt").c_str(), &data)))
                return true;
        }
        return false;
    }

private:
    static std::wstring SearchPath() {
        wchar_t buffer[32768] = {};
        ::GetEnvironmentVariableW(L"PATH", buffer, 32768);
        return buffer;
    }
    TempFolder decoy_{L"decoy"};
    EnvironmentVariable path_;
    std::vector<std::wstring> folders_;
};

// Only the converter in the program's library folder ever runs: without it, nothing does.
TEST_F(Install, NothingElseRunsInPlaceOfTheConverter) {
    const struct {
        const char* what;
        bool libraryFolder;
    } cases[] = {{"no library folder", false}, {"no converter in the library folder", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PutOldBackground();
        TempFolder program(L"no-converter");
        if (c.libraryFolder)
            ::CreateDirectoryW((program.Path() + L"library").c_str(), nullptr);
        const DecoyConverter decoy(program.Path());
        ExpectMessage(InstallLogonBackground(Fixture(L"small.png"), program.Path()), UserMessage::Icon::Warning,
                      kNotConverted);
        EXPECT_FALSE(decoy.Ran());
        ExpectOldBackgroundKept();
    }
}

// Where cmd would not run the command as written (a program folder it cannot enter, a "%" it would
// expand), the converter is started directly and still gets exactly its arguments.
TEST_F(Install, ConverterStartsDirectlyWhereCmdWouldChangeTheCommand) {
    TempFolder percentTemp(L"temp %PATH% x");
    const struct {
        const char* what;
        std::wstring folderName; // of the program
        bool uncPath;
        bool percentInTemp;
    } cases[] = {
        {"a folder cmd cannot enter", L"program", true, false},
        {"a per cent in the program folder", L"program %PATH% x", false, false},
        {"a per cent in the temporary folder", L"program", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<EnvironmentVariable> tmp, temp;
        if (c.percentInTemp) {
            tmp.emplace(L"TMP", percentTemp.Path());
            temp.emplace(L"TEMP", percentTemp.Path());
            ASSERT_EQ(GetTempDir(), percentTemp.Path());
        }
        PutOldBackground();
        StandInProgram standIn("1000", c.folderName);
        const std::wstring folder = (c.uncPath ? L"\\\\?\\" : L"") + standIn.program.Path();
        const DecoyConverter decoy(standIn.program.Path());
        ExpectMessage(InstallLogonBackground(Fixture(L"small.png"), folder), UserMessage::Icon::Information, kSaved);
        const auto call = standIn.Received();
        EXPECT_EQ(call.image, Fixture(L"small.png"));
        EXPECT_EQ(call.steps.size(), 12u);
        // Written in the run's folder, its working folder.
        EXPECT_EQ(call.output, L"000wallpapernew.jpg");
        EXPECT_EQ(GetFileSizeByName(LogonBackgroundFile()), 1000);
        EXPECT_FALSE(decoy.Ran());
        ::DeleteFileW(ConvertedImageFile().c_str());
    }
}

// Whether the system lowers a token's integrity level when asked to; Wine keeps the level it made the
// token with.
bool SystemLowersIntegrity() {
    UniqueKernelHandle own, copy;
    BYTE low[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(low);
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE, own.Receive()) ||
        !::DuplicateTokenEx(own.Get(), TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenPrimary, copy.Receive()) ||
        !::CreateWellKnownSid(WinLowLabelSid, nullptr, low, &size))
        return false;
    TOKEN_MANDATORY_LABEL label = {{low, SE_GROUP_INTEGRITY}};
    ::SetTokenInformation(copy.Get(), TokenIntegrityLevel, &label, sizeof(label) + ::GetLengthSid(low));
    BYTE read[256];
    DWORD got = 0;
    if (!::GetTokenInformation(copy.Get(), TokenIntegrityLevel, read, sizeof(read), &got))
        return false;
    PSID sid = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(read)->Label.Sid;
    const bool lowered = *::GetSidSubAuthority(sid, *::GetSidSubAuthorityCount(sid) - 1u) == SECURITY_MANDATORY_LOW_RID;
    if (!lowered)
        std::printf("This system keeps a token's integrity level: the converter's is not checked.\n");
    return lowered;
}

// Drawings, scripts and text are no pictures, whatever their names say: refused before the converter
// starts, with nothing changed; a drawing script that would delete a file deletes nothing.
TEST_F(Install, FilesThatAreNoPictureNeverReachTheConverter) {
    TempFolder dir(L"no-pictures");
    const std::wstring victim = dir.Path() + L"victim.txt";
    std::string victimPath = Narrow(victim);
    std::replace(victimPath.begin(), victimPath.end(), '\\', '/');
    const struct {
        const char* what;
        const wchar_t* name;
        std::string content;
    } cases[] = {
        {"a drawing", L"logo.svg",
         "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">"
         "<rect width=\"64\" height=\"64\" fill=\"red\"/></svg>\n"},
        {"a drawing named as a picture", L"logo.png",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\"></svg>\n"},
        {"PostScript", L"drawing.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 64 64\nnewpath 0 0 moveto showpage\n"},
        {"a drawing script that deletes a file", L"script.jpg",
         "push graphic-context\nviewbox 0 0 64 64\nimage over 0,0 0,0 'ephemeral:" + victimPath +
             "'\npop graphic-context\n"},
        {"text", L"text.png", "this is a note, not a picture\n"},
        {"an empty file", L"empty.jpg", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(victim, "still here");
        const std::wstring file = dir.Path() + c.name;
        WriteBytes(file, c.content);
        const std::wstring refused = kNotConverted + L"\n" + c.name +
                                     L" is not a picture Brisvane can use: it takes JPEG, PNG, GIF, BMP, TIFF, WebP and "
                                     L"HEIC files.";
        PutOldBackground();
        {
            StandInProgram standIn("1000");
            const UserMessage m = InstallLogonBackground(file, standIn.program.Path());
            ExpectMessage(m, UserMessage::Icon::Warning, refused);
            EXPECT_EQ(static_cast<int>(m.outcome), static_cast<int>(Outcome::NotConverted));
            EXPECT_TRUE(standIn.Calls().empty()) << "the converter ran";
        }
        ExpectMessage(InstallLogonBackground(file), UserMessage::Icon::Warning, refused);
        ExpectOldBackgroundKept();
        ExpectNothingLeftInTheTemporaryFolder();
        EXPECT_EQ(ReadBytes(victim), "still here");
    }
}

// The converter is told the format the file holds, whatever its name says, and converts it.
TEST_F(Install, TheConverterIsToldTheFormatTheFileHolds) {
    TempFolder dir(L"misnamed");
    const struct {
        const wchar_t* fixture;
        const wchar_t* name;
        const wchar_t* coder;
    } cases[] = {
        {L"red.jpg", L"photo.png", L"jpeg"}, {L"small.png", L"picture.jpg", L"png"}, {L"red.gif", L"animation.bmp", L"gif"},
        {L"red.bmp", L"bitmap.gif", L"bmp"}, {L"small.png", L"no extension", L"png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        const std::wstring file = dir.Path() + c.name;
        ASSERT_TRUE(::CopyFileW(Fixture(c.fixture).c_str(), file.c_str(), FALSE));
        {
            StandInProgram standIn("1000");
            ExpectMessage(InstallLogonBackground(file, standIn.program.Path()), UserMessage::Icon::Information, kSaved);
            EXPECT_EQ(standIn.Received().coder, c.coder);
        }
        ::DeleteFileW(LogonBackgroundFile().c_str());
        ExpectMessage(InstallLogonBackground(file), UserMessage::Icon::Information, kSaved);
        EXPECT_EQ(ReadJpeg(ReadBytes(LogonBackgroundFile())).width, PrimaryScreenPixels().cx);
    }
}

// cmd.exe and the converter read what anyone may have made: they run without the program's administrator
// rights, through cmd.exe and started directly alike.
TEST_F(Install, ConverterRunsWithoutAdministratorRights) {
    BOOL administrator = FALSE;
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(administrators);
    ASSERT_TRUE(::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size));
    ASSERT_TRUE(::CheckTokenMembership(nullptr, administrators, &administrator));
    ASSERT_TRUE(administrator) << "the tests run as administrator, as the program does";
    for (const std::wstring folderName : {L"probe", L"probe %PATH% x"}) {
        SCOPED_TRACE(Narrow(folderName));
        StandInProgram probe("none", folderName);
        ASSERT_TRUE(::CopyFileW((GetProgramFolder() + L"tests\\TokenProbe.exe").c_str(),
                                (probe.program.Path() + L"library\\convert.exe").c_str(), FALSE));
        TempFolder run(L"probe-run");
        const RunResult ran = RunConverter(Fixture(L"small.png"), probe.program.Path(), {{run.Path() + L"o.jpg", 64, 64}},
                                           Placement::Stretch, {PictureFormat::Png}, run.Path(), nullptr);
        ASSERT_EQ(static_cast<int>(ran.end), static_cast<int>(RunEnd::Finished));
        EXPECT_NE(ran.output.find(L"administrators: not a member\r\n"), std::wstring::npos) << Narrow(ran.output);
        EXPECT_NE(ran.output.find(L"privileges: SeChangeNotifyPrivilege\r\n"), std::wstring::npos) << Narrow(ran.output);
        // Nobody, where the system keeps it (Wine makes no token restricted or user deny-only, and puts no
        // process in a job): its token is restricted, its user (SYSTEM, under the task) only denies and it is alone in a job with
        // a memory limit and no desktop, clipboard or atoms of others', and starts nothing. Its environment is
        // only what it was given (and what Wine adds of its own: its WINE variables and the system drive).
        if (ran.output.find(L"job: none") == std::wstring::npos) {
            for (const wchar_t* line : {L"restricted: yes\r\n", L"user: deny-only\r\n", L"job: processes 1, memory limited, ui 0xff\r\n",
                                        L"child: refused\r\n"})
                EXPECT_NE(ran.output.find(line), std::wstring::npos) << Narrow(line) << Narrow(ran.output);
        }
        const size_t environment = ran.output.find(L"environment:");
        ASSERT_NE(environment, std::wstring::npos);
        std::vector<std::wstring> names;
        std::wistringstream words(ran.output.substr(environment + 12));
        for (std::wstring word; words >> word;)
            if (word.rfind(L"WINE", 0) != 0 && word != L"SystemDrive")
                names.push_back(word);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::wstring>{L"MAGICK_CONFIGURE_PATH", L"MAGICK_TEMPORARY_PATH", L"SystemRoot",
                                                    L"TEMP", L"TMP"}));
        const size_t integrity = ran.output.find(L"integrity: 0x");
        ASSERT_NE(integrity, std::wstring::npos) << Narrow(ran.output);
        if (SystemLowersIntegrity()) {
            EXPECT_LE(std::wcstoul(ran.output.c_str() + integrity + 13, nullptr, 16), 0x2000ul) << Narrow(ran.output);
        }
    }
}

TEST_F(Install, RealConverterWithAPerCentInTheTemporaryFolder) {
    TempFolder percentTemp(L"temp %d %PATH%");
    const EnvironmentVariable tmp(L"TMP", percentTemp.Path()), temp(L"TEMP", percentTemp.Path());
    ExpectMessage(InstallLogonBackground(Fixture(L"small.png")), UserMessage::Icon::Information, kSaved);
    const JpegInfo info = ReadJpeg(ReadBytes(LogonBackgroundFile()));
    EXPECT_TRUE(info.valid);
    EXPECT_EQ(info.width, PrimaryScreenPixels().cx);
    EXPECT_TRUE(FileExists(ConvertedImageFile()));
}

// A restore that cannot undo everything says what it could not undo.
TEST_F(Install, RestoreTellsWhatCouldNotBeUndone) {
    const std::wstring kKeyText = L"The custom background could not be switched off: the registry key "
                                  L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Authentication\\"
                                  L"LogonUI\\Background can be neither opened nor created.";
    const std::wstring kFileText = L"The file " + GetSystemDir() +
                                   L"oobe\\info\\backgrounds\\backgroundDefault.jpg could not be deleted.";
    const std::wstring kHead = L"The original logon background could not be fully restored.";
    const struct {
        const char* what;
        bool keyUnopenable;
        bool fileHeld;
        std::wstring message;
        Outcome outcome;
    } cases[] = {
        {"the key", true, false, kHead + L"\n" + kKeyText, Outcome::RegistryError},
        {"the file", false, true, kHead + L"\n" + kFileText, Outcome::NotSaved},
        {"both", true, true, kHead + L"\n" + kKeyText + L"\n" + kFileText, Outcome::RegistryError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PutOldBackground();
        std::optional<UnopenableLogonKey> unopenable;
        if (c.keyUnopenable)
            unopenable.emplace();
        // Open without leave to delete, as a viewer holding the picture would.
        UniqueKernelHandle held;
        if (c.fileHeld)
            held.Reset(::CreateFileW(LogonBackgroundFile().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr));
        const UserMessage m = RestoreLogonBackground();
        ExpectMessage(m, UserMessage::Icon::Warning, c.message);
        EXPECT_EQ(static_cast<int>(m.outcome), static_cast<int>(c.outcome));
        EXPECT_EQ(FileExists(LogonBackgroundFile()), c.fileHeld);
    }
}

// In German an install and a restore say what they did in German, with the sizes, limits and file names
// they name in their places.
TEST_F(Install, MessagesComeInTheLanguageSpokenWithTheirParts) {
    const std::wstring kLimits =
        L"Konvertiert werden können Bilder mit bis zu 250 Megapixeln und 65000 Pixeln Seitenlänge.";
    const std::wstring kInstalled = LogonBackgroundFile();
    const struct {
        const char* what;
        std::function<UserMessage()> run;
        std::wstring message;
    } cases[] = {
        {"installed", [] { return InstallLogonBackground(Fixture(L"small.png")); },
         L"Der neue Windows-Anmeldehintergrund wurde erfolgreich gespeichert."},
        {"no such file", [] { return InstallLogonBackground(Fixture(L"missing.png")); },
         L"Die Bilddatei ist nicht vorhanden."},
        {"too large by its header", [] { return InstallLogonBackground(Fixture(L"bomb.png")); },
         L"Das Bild hat 40000 x 40000 Pixel und ist zu groß für die Konvertierung: " + kLimits},
        {"too large for the converter", [] { return InstallLogonBackground(Fixture(L"farbomb.tif")); },
         L"Das Bild ist zu groß für die Konvertierung: " + kLimits},
        {"restored", [] { return RestoreLogonBackground(); },
         L"Der ursprüngliche Anmeldehintergrund wurde wiederhergestellt."},
        {"the installed file held",
         [&] {
             const UniqueKernelHandle held(::CreateFileW(kInstalled.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                         OPEN_EXISTING, 0, nullptr));
             return RestoreLogonBackground();
         },
         L"Der ursprüngliche Anmeldehintergrund konnte nicht vollständig wiederhergestellt werden.\nDie Datei " +
             GetSystemDir() + L"oobe\\info\\backgrounds\\backgroundDefault.jpg konnte nicht gelöscht werden."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PutOldBackground();
        UserMessage m;
        {
            const SpokenLanguage german(L"de");
            m = c.run();
        }
        EXPECT_EQ(m.text, c.message) << Narrow(m.text);
        EXPECT_EQ(std::wstring(CurrentLanguage().tag), L"en");
    }
    ExpectNothingLeftInTheTemporaryFolder();
}

TEST_F(Install, SecondApplyReplacesTheFirst) {
    StandInProgram first("1000");
    ExpectMessage(InstallLogonBackground(Fixture(L"small.png"), first.program.Path()), UserMessage::Icon::Information,
                  kSaved);
    StandInProgram second("2000");
    ExpectMessage(InstallLogonBackground(Fixture(L"small.png"), second.program.Path()),
                  UserMessage::Icon::Information, kSaved);
    EXPECT_EQ(GetFileSizeByName(LogonBackgroundFile()), 2000);
    EXPECT_EQ(GetFileSizeByName(ConvertedImageFile()), 2000);
}

// The logon screen reads the native system folder and the 64-bit registry view; a 32-bit build on
// 64-bit Windows must reach both past the redirection.
// circle.png: 800 x 600 (4:3), grey, a white circle 400 across in the middle, a coloured square of 100
// in each corner (red, lime, blue, yellow from the top left, clockwise from there: top right lime).
constexpr COLORREF kWhite = 0xFFFFFF, kRed = 0xFF0000, kLime = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;

// The average colour of a picture's outermost pixels, as 0xRRGGBB.
COLORREF EdgeAverage(const PixelsOf& p) {
    const SIZE size = p.Size();
    long long sum[3] = {}, n = 0;
    const auto add = [&](int x, int y) {
        for (int c = 0; c < 3; ++c)
            sum[c] += p.At(x, y) >> (8 * c) & 0xFF;
        ++n;
    };
    for (int x = 0; x < size.cx; ++x) {
        add(x, 0);
        add(x, size.cy - 1);
    }
    for (int y = 0; y < size.cy; ++y) {
        add(0, y);
        add(size.cx - 1, y);
    }
    return static_cast<COLORREF>(sum[2] / n << 16 | sum[1] / n << 8 | sum[0] / n);
}

// The file's bytes, or "(none)".
std::string BytesOrNone(const std::wstring& path) { return FileExists(path) ? ReadBytes(path) : "(none)"; }

// The installed picture and every picture for a screen shape, by name.
std::map<std::wstring, std::string> InstalledSet() {
    std::map<std::wstring, std::string> set = {{L"backgroundDefault.jpg", BytesOrNone(LogonBackgroundFile())}};
    for (const ShapePicture& shape : ShapePictures)
        set[shape.name] = BytesOrNone(LogonBackgroundsFolder() + shape.name);
    return set;
}

// A 4:3 picture on a wider screen: stretched out of shape, covering the screen with its middle, or whole
// on bars of its edges' colour; checked by the circle's width and height and the corners' pixels.
TEST_F(Install, PlacementStretchesFillsOrFitsThePicture) {
    const ComApartment com(COINIT_MULTITHREADED);
    const SIZE screen = PrimaryScreenPixels();
    ASSERT_GT(screen.cx * 3, screen.cy * 4) << "this test needs a screen wider than 4:3";
    const double sx = screen.cx / 800.0, sy = screen.cy / 600.0, fill = std::max(sx, sy), fit = std::min(sx, sy);
    const PixelsOf source(Fixture(L"circle.png"), {800, 600});
    ASSERT_TRUE(source);
    const COLORREF bars = EdgeAverage(source);

    const struct {
        const char* name;
        Placement placement;
        double circleWidth, circleHeight;
        double redColumn; // the red square's height at the left edge: cut by Fill's crop, gone behind Fit's bars
    } cases[] = {
        {"stretch", Placement::Stretch, 400 * sx, 400 * sy, 100 * sy},
        {"fill", Placement::Fill, 400 * fill, 400 * fill, 100 * fill - (600 * fill - screen.cy) / 2},
        {"fit", Placement::Fit, 400 * fit, 400 * fit, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectMessage(InstallLogonBackground(Fixture(L"circle.png"), GetProgramFolder(), {}, {c.placement}),
                      UserMessage::Icon::Information, kSaved);
        const PixelsOf installed(LogonBackgroundFile(), screen);
        ASSERT_TRUE(installed);
        EXPECT_NEAR(installed.CountInRow(screen.cy / 2, kWhite), c.circleWidth, 8);
        EXPECT_NEAR(installed.CountInColumn(screen.cx / 2, kWhite), c.circleHeight, 8);
        EXPECT_NEAR(installed.CountInColumn(2, kRed), c.redColumn, 8);
        if (c.placement == Placement::Fit) {
            // Bars left and right, the whole picture between them.
            const int bar = static_cast<int>((screen.cx - 800 * fit) / 2);
            for (const POINT at : {POINT{2, 2}, POINT{bar - 3, screen.cy / 2}, POINT{screen.cx - 3, screen.cy - 3}})
                EXPECT_TRUE(Near(installed.At(at.x, at.y), bars))
                    << std::hex << installed.At(at.x, at.y) << " not " << bars << std::dec << " at " << at.x;
            EXPECT_TRUE(Near(installed.At(bar + 4, 4), kRed));
            EXPECT_TRUE(Near(installed.At(screen.cx - bar - 5, screen.cy - 5), kYellow));
        } else {
            EXPECT_TRUE(Near(installed.At(2, 2), kRed));
            EXPECT_TRUE(Near(installed.At(screen.cx - 3, 2), kLime));
            EXPECT_TRUE(Near(installed.At(2, screen.cy - 3), kBlue));
            EXPECT_TRUE(Near(installed.At(screen.cx - 3, screen.cy - 3), kYellow));
        }
    }
}

// Every screen shape the logon screen knows gets its picture, each made like the main one; they are the
// installed picture's own (no reason to set them aside), and Restore takes them away with it.
TEST_F(Install, EveryScreenShapeGetsItsPictureAndRestoreTakesThemAway) {
    const ComApartment com(COINIT_MULTITHREADED);
    ExpectMessage(InstallLogonBackground(Fixture(L"circle.png"), GetProgramFolder(), {}, {Placement::Fill, true}),
                  UserMessage::Icon::Information, kSaved);
    for (const ShapePicture& shape : ShapePictures) {
        SCOPED_TRACE(Narrow(shape.name));
        const std::wstring path = LogonBackgroundsFolder() + shape.name;
        const std::string jpeg = ReadBytes(path);
        const JpegInfo info = ReadJpeg(jpeg);
        ASSERT_TRUE(info.valid);
        EXPECT_EQ(info.width, shape.width);
        EXPECT_EQ(info.height, shape.height);
        EXPECT_LE(jpeg.size(), 256000u);
        EXPECT_TRUE(info.progressive);
        for (int app : info.appMarkers)
            EXPECT_EQ(app, 0) << "profile or metadata segment APP" << app;
        // Round: as tall as wide, wherever the picture is wide enough to hold it.
        const double scale = std::max(shape.width / 800.0, shape.height / 600.0);
        const PixelsOf pixels(path, {shape.width, shape.height});
        ASSERT_TRUE(pixels);
        EXPECT_NEAR(pixels.CountInRow(shape.height / 2, kWhite), std::min(400 * scale, 1.0 * shape.width), 8);
        EXPECT_NEAR(pixels.CountInColumn(shape.width / 2, kWhite), std::min(400 * scale, 1.0 * shape.height), 8);
    }
    const LogonBackgroundState state = ReadLogonBackgroundState();
    EXPECT_TRUE(state.resolutionPictures.empty()) << Narrow(Join(state.resolutionPictures, L", "));
    EXPECT_EQ(WrittenPictures().size(), std::size(ShapePictures));
    ExpectNoStagedPicture();
    ExpectNothingLeftInTheTemporaryFolder();

    ExpectMessage(RestoreLogonBackground(), UserMessage::Icon::Information, kRestored);
    for (const auto& [name, bytes] : InstalledSet())
        EXPECT_EQ(bytes, "(none)") << Narrow(name);
    EXPECT_TRUE(WrittenPictures().empty());
}

// Pictures for one screen size that someone else put there are never overwritten or removed; the
// program's own go when an install makes none. What decides it is the plan, not the pictures: the
// stand-in converter makes them.
TEST_F(Install, PicturesForOneSizeThatOthersPutThereStay) {
    MakeBackgroundsFolder();
    const std::wstring theirs = LogonBackgroundsFolder() + L"background1024x768.jpg";
    WriteBytes(theirs, "someone else's picture");
    StandInProgram standIn("1000");
    ExpectMessage(InstallLogonBackground(Fixture(L"small.png"), standIn.program.Path(), {}, {Placement::Stretch, true}),
                  UserMessage::Icon::Information, kSaved);
    EXPECT_EQ(ReadBytes(theirs), "someone else's picture");
    EXPECT_TRUE(FileExists(LogonBackgroundsFolder() + L"background1360x768.jpg"));
    EXPECT_EQ(ReadLogonBackgroundState().resolutionPictures, std::vector<std::wstring>{L"background1024x768.jpg"});

    // One picture only now: the program's pictures for other shapes would show an old picture.
    ExpectMessage(InstallLogonBackground(Fixture(L"small.png"), standIn.program.Path()),
                  UserMessage::Icon::Information, kSaved);
    for (const auto& [name, bytes] : InstalledSet()) {
        if (name != L"backgroundDefault.jpg" && name != L"background1024x768.jpg") {
            EXPECT_EQ(bytes, "(none)") << Narrow(name);
        }
    }
    EXPECT_TRUE(WrittenPictures().empty());
    ExpectMessage(RestoreLogonBackground(), UserMessage::Icon::Information, kRestored);
    EXPECT_EQ(ReadBytes(theirs), "someone else's picture");
}

// All or nothing: when one picture of the set cannot be replaced, every picture stays as it was. The
// stand-in converter makes the set, pictures of another size each time.
TEST_F(Install, ASetThatCannotBeWhollyReplacedLeavesThePreviousOne) {
    StandInProgram first("1000"), second("2000", L"second-program");
    ExpectMessage(InstallLogonBackground(Fixture(L"small.png"), first.program.Path(), {}, {Placement::Stretch, true}),
                  UserMessage::Icon::Information, kSaved);
    const std::map<std::wstring, std::string> before = InstalledSet();
    const WrittenPictureList recorded = WrittenPictures();
    const std::wstring blocked = LogonBackgroundsFolder() + L"background1600x1200.jpg";

    const struct {
        const char* name;
        std::function<std::function<void()>()> block; // blocks the file, returns what unblocks it
    } cases[] = {
        {"read-only", [&] {
             ::SetFileAttributesW(blocked.c_str(), FILE_ATTRIBUTE_READONLY);
             return std::function<void()>([&] { ::SetFileAttributesW(blocked.c_str(), FILE_ATTRIBUTE_NORMAL); });
         }},
        {"held open by a viewer", [&] {
             auto held = std::make_shared<UniqueKernelHandle>(::CreateFileW(
                 blocked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
             return std::function<void()>([held] { held->Reset(); });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::function<void()> unblock = c.block();
        for (const bool allShapes : {true, false}) {
            const UserMessage m = InstallLogonBackground(Fixture(L"circle.png"), second.program.Path(), {},
                                                         {Placement::Fill, allShapes});
            ExpectMessage(m, UserMessage::Icon::Warning, kNotSaved);
            EXPECT_EQ(m.outcome, Outcome::NotSaved);
            EXPECT_TRUE(InstalledSet() == before) << "allShapes " << allShapes;
            EXPECT_EQ(WrittenPictures(), recorded);
            ExpectNoStagedPicture();
        }
        unblock();
        WIN32_FIND_DATAW data;
        UniqueFind aside(::FindFirstFileW((LogonBackgroundsFolder() + L"*.old").c_str(), &data));
        EXPECT_FALSE(aside) << Narrow(aside ? data.cFileName : L"") << " is left beside the installed picture";
    }
}

TEST_F(Install, LandsInTheNativeSystemFolderAndRegistryView) {
    BOOL wow64 = FALSE;
    ::IsWow64Process(::GetCurrentProcess(), &wow64);
    StandInProgram standIn("1000");
    ExpectMessage(InstallLogonBackground(Fixture(L"small.png"), standIn.program.Path()),
                  UserMessage::Icon::Information, kSaved);
    wchar_t windows[MAX_PATH];
    ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
    // Seen without redirection: Sysnative from a 32-bit process, system32 from a native one.
    const std::wstring native = std::wstring(windows) + (wow64 ? L"\\Sysnative\\" : L"\\system32\\");
    EXPECT_TRUE(FileExists(native + L"oobe\\info\\backgrounds\\backgroundDefault.jpg"));
    EXPECT_EQ(ReadRawValue(HKEY_LOCAL_MACHINE, LogonBackgroundKey, LogonBackgroundValue, KEY_WOW64_64KEY).data,
              Dword(1));
    if (wow64) {
        EXPECT_FALSE(FileExists(GetSystemDir() + L"oobe\\info\\backgrounds\\backgroundDefault.jpg"));
        EXPECT_FALSE(
            ReadRawValue(HKEY_LOCAL_MACHINE, LogonBackgroundKey, LogonBackgroundValue, KEY_WOW64_32KEY).exists);
    }

    // The restore undoes it in the same places.
    ExpectMessage(RestoreLogonBackground(), UserMessage::Icon::Information, kRestored);
    EXPECT_FALSE(FileExists(native + L"oobe\\info\\backgrounds\\backgroundDefault.jpg"));
    EXPECT_EQ(ReadRawValue(HKEY_LOCAL_MACHINE, LogonBackgroundKey, LogonBackgroundValue, KEY_WOW64_64KEY).data,
              Dword(0));
}

TEST_F(Install, RestoreSwitchesOffAndRemovesTheInstalledFileEveryTime) {
    StandInProgram standIn("1000");
    ExpectMessage(InstallLogonBackground(Fixture(L"small.png"), standIn.program.Path()),
                  UserMessage::Icon::Information, kSaved);
    ASSERT_EQ(Switch().data, Dword(1));
    for (const char* run : {"first restore", "second restore"}) {
        SCOPED_TRACE(run);
        ExpectMessage(RestoreLogonBackground(), UserMessage::Icon::Information, kRestored);
        EXPECT_EQ(Switch().type, static_cast<DWORD>(REG_DWORD));
        EXPECT_EQ(Switch().data, Dword(0));
        EXPECT_FALSE(FileExists(LogonBackgroundFile()));
        EXPECT_TRUE(DirectoryExists(GetSystemDir() + L"oobe\\info\\backgrounds"));
        EXPECT_EQ(GetFileSizeByName(ConvertedImageFile()), 1000); // the temporary copy stays
    }
}

TEST_F(Install, RestoreWithNothingInstalledCreatesTheKeyWithTheSwitchOff) {
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, LogonBackgroundKey);
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, LogonBackgroundKey);
    ASSERT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, LogonBackgroundKey));
    ExpectMessage(RestoreLogonBackground(), UserMessage::Icon::Information, kRestored);
    EXPECT_EQ(Switch().type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(Switch().data, Dword(0));
    EXPECT_FALSE(FileExists(LogonBackgroundFile()));
}

} // namespace

// Resolution pictures set aside: moved whole, never over a file set aside before; one that is in use
// stays where it is and is named.
TEST_F(Install, ResolutionPicturesAreSetAsideWithoutLosingAny) {
    PutOldBackground();
    const std::wstring folder = LogonBackgroundsFolder();
    const std::wstring aside = SetAsideFolder();
    WriteBytes(folder + L"background800x600.jpg", "800");
    WriteBytes(folder + L"background1280x1024.jpg", "1280 new");
    WriteBytes(folder + L"background1600x900.jpg", "1600 in use");
    ::CreateDirectoryW(aside.c_str(), nullptr);
    WriteBytes(aside + L"background1280x1024.jpg", "1280 earlier");
    WriteBytes(aside + L"background1280x1024 (2).jpg", "1280 earlier still");
    {
        // Held open without leave to delete or rename, as a viewer may hold it.
        UniqueKernelHandle open(::CreateFileW((folder + L"background1600x900.jpg").c_str(), GENERIC_READ,
                                              FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(open);
        EXPECT_EQ(SetResolutionPicturesAside({L"background800x600.jpg", L"background1280x1024.jpg",
                                              L"background1600x900.jpg"}),
                  std::vector<std::wstring>{L"background1600x900.jpg"});
    }
    EXPECT_EQ(ReadBytes(aside + L"background800x600.jpg"), "800");
    EXPECT_EQ(ReadBytes(aside + L"background1280x1024.jpg"), "1280 earlier");
    EXPECT_EQ(ReadBytes(aside + L"background1280x1024 (2).jpg"), "1280 earlier still");
    EXPECT_EQ(ReadBytes(aside + L"background1280x1024 (3).jpg"), "1280 new");
    EXPECT_EQ(ReadBytes(folder + L"background1600x900.jpg"), "1600 in use");
    EXPECT_FALSE(FileExists(folder + L"background800x600.jpg"));
    EXPECT_FALSE(FileExists(folder + L"background1280x1024.jpg"));
    ExpectOldBackgroundKept();
    // Nothing of it is a resolution picture the logon screen would read.
    EXPECT_EQ(ReadLogonBackgroundState().resolutionPictures, std::vector<std::wstring>{L"background1600x900.jpg"});
}

// The reasons the logon screen may not show the installed picture follow from the state alone, in a
// fixed order; a policy speaks instead of the switch.
TEST(LogonState, ReasonsFollowFromTheStateInOrder) {
    using K = ReasonKind;
    const std::wstring kSwitchedOff = L"The custom background is switched off (choosing a Windows theme does that), "
                                      L"so the logon screen shows the stock picture: switch it on to show yours.";
    const std::wstring kPolicyOff = L"A group policy (UseOEMBackground) turns the custom background off, whatever "
                                    L"this program sets: change the policy to change that.";
    const std::wstring kPolicyOn = L"A group policy (UseOEMBackground) turns the custom background on, whatever "
                                   L"this program sets: change the policy to change that.";
    const std::wstring kResolution = L"Windows shows background1024x768.jpg, background1920x1080.jpg instead on "
                                     L"screens of that size: move them out of the backgrounds folder.";
    const std::wstring kTooBig = L"The installed picture is larger than 256000 bytes, which the logon screen "
                                 L"refuses: apply it again to make it smaller.";
    const std::wstring kWindows8 = L"This is Windows 8 or 8.1, whose logon screen Brisvane does not serve.";
    const std::wstring kEmpty = L"The installed file is empty, so the logon screen shows the stock picture: apply a "
                                L"picture again.";
    const std::wstring kNoPicture = L"The installed file is no picture, so the logon screen shows the stock picture: "
                                    L"apply a picture again.";
    const auto installed = [](bool switchOn, int64_t bytes = 1000) {
        LogonBackgroundState state;
        state.installed = true;
        state.switchOn = switchOn;
        state.bytes = bytes;
        state.width = 1920;
        state.height = 1080;
        return state;
    };
    const auto with = [](LogonBackgroundState state, auto change) {
        change(state);
        return state;
    };
    const std::vector<std::wstring> resolution = {L"background1024x768.jpg", L"background1920x1080.jpg"};
    const struct {
        const char* what;
        LogonBackgroundState state;
        std::vector<IgnoredReason> reasons;
    } cases[] = {
        {"nothing installed", LogonBackgroundState{}, {}},
        {"installed and on", installed(true), {}},
        {"switched off", installed(false), {{K::SwitchedOff, kSwitchedOff}}},
        {"switched off with nothing installed", with(LogonBackgroundState{}, [](auto& s) { s.switchOn = false; }), {}},
        {"a policy that turns it off hides the switch",
         with(installed(false), [](auto& s) { s.policy = false; }), {{K::Policy, kPolicyOff}}},
        {"a policy that turns it on", with(installed(true), [](auto& s) { s.policy = true; }),
         {{K::Policy, kPolicyOn}}},
        {"resolution pictures", with(installed(true), [&](auto& s) { s.resolutionPictures = resolution; }),
         {{K::ResolutionPictures, kResolution}}},
        {"resolution pictures with nothing installed",
         with(LogonBackgroundState{}, [&](auto& s) { s.resolutionPictures = resolution; }),
         {{K::ResolutionPictures, kResolution}}},
        {"a switch that cannot be read is not called off",
         with(installed(false), [](auto& s) { s.switchUnreadable = true; }), {}},
        {"an empty file", with(installed(true, 0), [](auto& s) { s.width = s.height = 0; }), {{K::NotAPicture, kEmpty}}},
        {"no picture, however large", with(installed(true, 300000), [](auto& s) { s.width = s.height = 0; }),
         {{K::NotAPicture, kNoPicture}}},
        {"256000 bytes", installed(true, 256000), {}},
        {"256001 bytes", installed(true, 256001), {{K::TooBig, kTooBig}}},
        {"Windows 8", with(LogonBackgroundState{}, [](auto& s) { s.windows8OrLater = true; }),
         {{K::Windows8OrLater, kWindows8}}},
        {"everything at once", with(installed(false, 300000), [&](auto& s) {
             s.windows8OrLater = true;
             s.policy = false;
             s.resolutionPictures = resolution;
         }),
         {{K::Windows8OrLater, kWindows8}, {K::Policy, kPolicyOff}, {K::ResolutionPictures, kResolution},
          {K::TooBig, kTooBig}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<IgnoredReason> reasons = ReasonsItMayBeIgnored(c.state);
        ASSERT_EQ(reasons.size(), c.reasons.size());
        for (size_t i = 0; i < reasons.size(); ++i) {
            EXPECT_EQ(reasons[i].kind, c.reasons[i].kind) << i;
            EXPECT_EQ(Narrow(reasons[i].text), Narrow(c.reasons[i].text)) << i;
        }
    }
}

// In another language each sentence keeps its parts, wherever that language puts them: the switch and the
// picture's sizes in the state, the word a policy decides and the limit in the reasons, the organisation's
// picture and the command refused; the task's description, escaped for its XML.
TEST(LogonState, OtherLanguagesPutThePartsInTheirSentences) {
    struct English {
        ~English() { UseLanguage(*LanguageByTag(L"en")); }
    } backToEnglish;
    LogonBackgroundState installed;
    installed.switchOn = installed.installed = true;
    installed.bytes = 300000;
    installed.width = 1920;
    installed.height = 1080;
    installed.policy = false;
    LogonBackgroundState unreadable;
    unreadable.switchUnreadable = true;
    Policies policies;
    policies.picture = L"\\\\server\\pictures\\logon.jpg";
    const std::wstring file = AsTheUserKnowsIt(LogonBackgroundFile());
    const struct {
        const wchar_t* tag;
        std::wstring description, line, organisation, refused, task;
    } cases[] = {
        {L"en",
         L"Custom logon background: on\nInstalled picture: " + file +
             L", 1920 x 1080 pixels, 300000 bytes\nA group policy (UseOEMBackground) turns the custom background off, "
             L"whatever this program sets: change the policy to change that.\nThe installed picture is larger than "
             L"256000 bytes, which the logon screen refuses: apply it again to make it smaller.\n",
         L"Custom logon background: could not be read; installed picture: none, the stock picture shows",
         L"Set by your organisation: \\\\server\\pictures\\logon.jpg",
         L"Your organisation sets the logon picture by Group Policy: Brisvane /apply is not used here. Brisvane "
         L"/status tells what the logon screen shows.",
         L"Applies the Group Policy of Brisvane (the organisation&apos;s logon picture) at start-up, after each "
         L"sign-in and at each unlock. Removing Brisvane removes it."},
        {L"de",
         L"Benutzerdefinierter Anmeldehintergrund: ein\nInstalliertes Bild: " + file +
             L", 1920 x 1080 Pixel, 300000 Bytes\nEine Gruppenrichtlinie (UseOEMBackground) schaltet den "
             L"benutzerdefinierten Hintergrund aus, unabhängig davon, was dieses Programm festlegt: Ändern Sie die "
             L"Richtlinie, um das zu ändern.\nDas installierte Bild ist größer als 256000 Bytes, was der "
             L"Anmeldebildschirm ablehnt: Übernehmen Sie es erneut, um es zu verkleinern.\n",
         L"Benutzerdefinierter Anmeldehintergrund: konnte nicht gelesen werden; installiertes Bild: keines, das "
         L"Standardbild wird angezeigt",
         L"Von Ihrer Organisation festgelegt: \\\\server\\pictures\\logon.jpg",
         L"Ihre Organisation legt das Anmeldebild per Gruppenrichtlinie fest: Brisvane /apply wird hier nicht "
         L"verwendet. Brisvane /status zeigt, was der Anmeldebildschirm anzeigt.",
         L"Wendet die Gruppenrichtlinie von Brisvane (das Anmeldebild der Organisation) beim Start, nach jeder "
         L"Anmeldung und bei jeder Entsperrung an. Wird mit Brisvane entfernt."},
        {L"ja",
         L"カスタム ログオン背景: オン\nインストールされた画像: " + file +
             L"、1920 x 1080 ピクセル、300000 バイト\nグループ ポリシー (UseOEMBackground) により、このプログラムの"
             L"設定にかかわらずカスタム背景がオフになります。変更するには、ポリシーを変更してください。\n"
             L"インストールされた画像が 256000 バイトを超えているため、ログオン画面では使用されません。もう一度適用"
             L"して小さくしてください。\n",
         L"カスタム ログオン背景: 読み取れませんでした、インストールされた画像: なし (既定の画像が表示されます)",
         L"組織によって設定されています: \\\\server\\pictures\\logon.jpg",
         L"組織がグループ ポリシーでログオン画面の画像を設定しているため、ここでは Brisvane /apply を使用できません。"
         L"ログオン画面に表示される内容は Brisvane /status で確認できます。",
         L"起動時、各サインイン後、各ロック解除時に、Brisvane のグループ ポリシー (組織のログオン画面の画像) を適用"
         L"します。Brisvane を削除すると、このタスクも削除されます。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.tag));
        UseLanguage(*LanguageByTag(c.tag));
        EXPECT_EQ(Narrow(DescribeLogonBackgroundState(installed)), Narrow(c.description));
        EXPECT_EQ(Narrow(LogonStatusLine(unreadable)), Narrow(c.line));
        EXPECT_EQ(Narrow(SetByOrganisationLine(policies)), Narrow(c.organisation));
        EXPECT_EQ(Narrow(RefusedByPolicy(L"/apply").text), Narrow(c.refused));
        const std::wstring xml = TaskXml(PolicyTask, L"C:\\Program Files\\Brisvane\\Brisvane.com");
        EXPECT_NE(xml.find(L"<Description>" + c.task + L"</Description>"), std::wstring::npos) << Narrow(xml);
    }
}

// The converter as the zip ships it: library\convert.exe with its rules beside it (resources/policy.xml),
// which let it read pictures and write JPEGs and nothing else.
class ConverterPolicy : public ::testing::Test {
protected:
    // The converter beside the program run directly in the folder, as the program does where cmd would
    // change its command, its temporary files kept there.
    static RunResult Convert(const std::wstring& arguments, const TempFolder& folder,
                             const std::wstring& programFolder = GetProgramFolder()) {
        const RunOptions options{nullptr, TimeLimit(120000),
                                 {{L"MAGICK_TEMPORARY_PATH", folder.Path()}, {L"TMP", folder.Path()}, {L"TEMP", folder.Path()}}};
        return RunConsoleProgram(ConverterProgram(programFolder), arguments, folder.Path(), options);
    }
};

// In a folder without rules of its own, the converter lists the rules beside it, and their limits hold:
// in the build, and in the zip's contents that the test run unpacked (BRISVANE_PROGRAM names its program).
TEST_F(ConverterPolicy, TheRulesBesideTheConverterAreLoaded) {
    const TempFolder folder(L"policy-list");
    std::vector<std::wstring> programFolders = {GetProgramFolder()};
    if (const wchar_t* unpacked = ::_wgetenv(L"BRISVANE_PROGRAM")) {
        const std::wstring program = unpacked;
        programFolders.push_back(program.substr(0, program.find_last_of(L'\\') + 1));
    }
    for (const std::wstring& programFolder : programFolders) {
        SCOPED_TRACE(Narrow(programFolder));
        const RunResult rules = Convert(L"-list policy", folder, programFolder);
        ASSERT_EQ(rules.end, RunEnd::Finished);
        EXPECT_EQ(rules.exitCode, 0u) << Narrow(rules.output);
        const RunResult resources = Convert(L"-list resource", folder, programFolder);
        ASSERT_EQ(resources.end, RunEnd::Finished);
        const struct {
            const RunResult& run;
            std::wstring line;
        } expected[] = {
            {rules, L"Path: " + programFolder + L"library\\policy.xml"},
            {rules, L"pattern: {PNG,GIF,BMP,TIFF,WEBP,HEIC}"},
            {rules, L"pattern: {MSL,MVG,SVG,SVGZ,MSVG,TEXT,TXT,LABEL,CAPTION,PANGO}"},
            {rules, L"Policy: Delegate"},
            {rules, L"pattern: @*"},
            {resources, L"Width: 65000P"},
            {resources, L"Height: 65000P"},
            {resources, L"Area: 250000000P"},
            {rules, L"value: 768MiB"},
            {rules, L"value: 1GiB"},
            {resources, L"Disk: 4GiB"},
            {resources, L"Time: 300"},
        };
        for (const auto& e : expected)
            EXPECT_NE(e.run.output.find(e.line), std::wstring::npos) << Narrow(e.line) << " in\n" << Narrow(e.run.output);
        // Memory and map hold at most the rules' values: the converter starts lower on a machine of less
        // memory, and rules never raise a limit.
        const auto mebibytes = [&](const std::wstring& name) {
            const size_t at = resources.output.find(L"  " + name + L": ");
            if (at == std::wstring::npos)
                return -1.0;
            wchar_t* unit = nullptr;
            const double n = std::wcstod(resources.output.c_str() + at + name.size() + 4, &unit);
            return std::wstring(unit, 3) == L"GiB" ? n * 1024 : std::wstring(unit, 3) == L"MiB" ? n : -1.0;
        };
        EXPECT_GT(mebibytes(L"Memory"), 0.0) << Narrow(resources.output);
        EXPECT_LE(mebibytes(L"Memory"), 768.0) << Narrow(resources.output);
        EXPECT_GT(mebibytes(L"Map"), 0.0) << Narrow(resources.output);
        EXPECT_LE(mebibytes(L"Map"), 1024.0) << Narrow(resources.output);
    }
}

// Scripts, drawings, text, lists of files and addresses: each refused before it is read, nothing is
// written or fetched, and the file a script would delete is still there.
TEST_F(ConverterPolicy, RefusesWhatIsNoPicture) {
    const TempFolder folder(L"policy-refuses");
    const std::wstring victim = folder.Path() + L"victim.jpg", out = folder.Path() + L"out.jpg";
    const std::string victimBytes = ReadBytes(Fixture(L"red.jpg"));
    const std::wstring drawing = folder.Path() + L"delete.mvg", list = folder.Path() + L"list.txt",
                       msl = folder.Path() + L"script.msl";
    WriteBytes(drawing, "push graphic-context\nviewbox 0 0 64 64\nimage over 0,0 0,0 'ephemeral:" + Narrow(victim) +
                            "'\npop graphic-context\n");
    WriteBytes(list, Narrow(Fixture(L"red.jpg")) + "\n");
    WriteBytes(msl, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<image>\n  <read filename=\"" +
                        Narrow(Fixture(L"red.jpg")) + "\"/>\n  <write filename=\"" + Narrow(out) + "\"/>\n</image>\n");
    LoopbackServer server;
    server.Serve("/red.jpg", Answer(200, victimBytes));
    const std::wstring web = L"//127.0.0.1:" + std::to_wstring(server.Port()) + L"/red.jpg";
    const std::wstring kRefused = L"NotAuthorized";
    // ephemeral: and url: are no formats of this converter: it looks for a file of that name.
    const std::wstring kNoSuchFile = L"UnableToOpenBlob";
    const struct {
        const char* what;
        std::wstring input;
        const std::wstring& said;
    } cases[] = {
        {"a drawing script that would delete a file", L"mvg:" + drawing, kRefused},
        {"a drawing script named as a JPEG", Fixture(L"script.jpg"), kRefused},
        {"an SVG drawing", L"svg:" + Fixture(L"logo.svg"), kRefused},
        {"an SVG drawing by its name", Fixture(L"logo.svg"), kRefused},
        {"PostScript, which Ghostscript would draw", L"eps:" + Fixture(L"drawing.eps"), kRefused},
        {"a text file", L"text:" + Fixture(L"text.png"), kRefused},
        {"a label", L"label:Brisvane", kRefused},
        {"a caption", L"caption:Brisvane", kRefused},
        {"a list of files to read", L"@" + list, kRefused},
        {"a conversion script", L"msl:" + msl, kRefused},
        {"an address", L"http:" + web, kRefused},
        {"a secure address", L"https:" + web, kRefused},
        {"an address as a url", L"url:http:" + web, kNoSuchFile},
        {"a file read and then deleted", L"ephemeral:" + victim, kNoSuchFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(victim, victimBytes);
        ::DeleteFileW(out.c_str());
        const RunResult run = Convert(L"\"" + c.input + L"\" \"" + out + L"\"", folder);
        ASSERT_EQ(run.end, RunEnd::Finished);
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_NE(run.output.find(c.said), std::wstring::npos) << Narrow(run.output);
        EXPECT_FALSE(FileExists(out));
        EXPECT_EQ(ReadBytes(victim), victimBytes);
    }
    EXPECT_TRUE(server.Requests().empty());
}

// Each format the converter may read, named before the path as the program names it: the first page or
// frame, turned upright as the file says, on black where it is see-through.
TEST_F(ConverterPolicy, PicturesConvertWithTheirFormatNamed) {
    const ComApartment com(COINIT_MULTITHREADED);
    const TempFolder folder(L"policy-pictures");
    const std::wstring odd = folder.Path() + L"a & b 100% \x00e9\x65e5\\";
    ::CreateDirectoryW(odd.c_str(), nullptr);
    ::CopyFileW(Fixture(L"red.jpg").c_str(), (odd + L"sea & sky 50%.jpg").c_str(), FALSE);
    constexpr COLORREF red = 0xFF0000, blue = 0x0000FF, black = 0x000000;
    struct Spot {
        POINT at;
        COLORREF colour;
    };
    const struct {
        const char* what;
        std::wstring input;
        SIZE size;
        std::vector<Spot> spots;
    } cases[] = {
        {"an iPhone's HEIC, turned by its irot", L"heic:" + Fixture(L"iphone.heic"), {40, 80},
         {{{20, 10}, red}, {{20, 70}, blue}}},
        {"a see-through WebP", L"webp:" + Fixture(L"clear.webp"), {64, 64}, {{{10, 32}, blue}, {{54, 32}, black}}},
        {"a TIFF's first page", L"tiff:" + Fixture(L"pages.tif"), {40, 30}, {{{20, 15}, red}}},
        {"a JPEG turned by its orientation tag", L"jpeg:" + Fixture(L"orientation6.jpg"), {40, 80},
         {{{20, 10}, red}, {{20, 70}, blue}}},
        {"a see-through PNG", L"png:" + Fixture(L"clear.png"), {64, 64}, {{{10, 32}, blue}, {{54, 32}, black}}},
        {"an animation's first frame", L"gif:" + Fixture(L"animated.gif"), {40, 30}, {{{20, 15}, red}}},
        {"a bitmap", L"bmp:" + Fixture(L"red.bmp"), {40, 30}, {{{20, 15}, red}}},
        {"a path with blanks, &, % and letters of other scripts", L"jpeg:" + odd + L"sea & sky 50%.jpg", {400, 300},
         {{{200, 150}, red}}},
    };
    const std::wstring out = folder.Path() + L"out.jpg";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::DeleteFileW(out.c_str());
        const RunResult run = Convert(L"\"" + c.input + L"[0]\" -auto-orient -colorspace sRGB -background \"#000000\" "
                                      L"-alpha remove \"" + out + L"\"", folder);
        ASSERT_EQ(run.end, RunEnd::Finished);
        EXPECT_EQ(run.exitCode, 0u) << Narrow(run.output);
        for (const Spot& spot : c.spots) {
            const Decoded decoded = Decode(out, c.size, {}, spot.at);
            EXPECT_EQ(decoded.size.cx, c.size.cx);
            EXPECT_EQ(decoded.size.cy, c.size.cy);
            EXPECT_TRUE(Near(decoded.pixel, spot.colour))
                << std::hex << decoded.pixel << " at " << std::dec << spot.at.x << "," << spot.at.y;
        }
    }
}
