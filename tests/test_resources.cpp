// The resources built into Brisvane.exe, read back with the calls Windows itself uses.
#include "common/EventLog.h"
#include "common/FileVersion.h"
#include "common/Files.h"
#include "common/Handles.h"
#include "resources/resource.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

std::wstring ProgramUnderTest() { return GetProgramFolder() + L"Brisvane.exe"; }

// The executable's resources, without running any of its code.
UniqueModule LoadAsData() {
    return UniqueModule(::LoadLibraryExW(ProgramUnderTest().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
}

std::string ResourceBytes(HMODULE module, LPCWSTR type, LPCWSTR name) {
    HRSRC found = ::FindResourceW(module, name, type);
    if (!found)
        return {};
    HGLOBAL loaded = ::LoadResource(module, found);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data)
        return {};
    return std::string(static_cast<const char*>(data), ::SizeofResource(module, found));
}

template <typename T>
T Read(const std::string& bytes, size_t offset) {
    T value{};
    if (offset + sizeof(T) <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

uint32_t BigEndian32(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4 && offset + i < bytes.size(); ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

struct Picture {
    bool png = false;
    int width = 0;
    int height = 0;
    // Bits per pixel; for a PNG, 32 stands for 8-bit RGBA.
    int bits = 0;
};

// Reads the header of an icon image (a DIB or a PNG) or of a plain PNG.
Picture Describe(const std::string& bytes) {
    Picture p;
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && bytes.compare(12, 4, "IHDR") == 0) {
        p.png = true;
        p.width = static_cast<int>(BigEndian32(bytes, 16));
        p.height = static_cast<int>(BigEndian32(bytes, 20));
        const int depth = static_cast<unsigned char>(bytes[24]);
        const int colourType = static_cast<unsigned char>(bytes[25]);
        p.bits = colourType == 6 ? depth * 4 : 0;
        return p;
    }
    const auto header = Read<BITMAPINFOHEADER>(bytes, 0);
    if (header.biSize >= sizeof(BITMAPINFOHEADER)) {
        p.width = header.biWidth;
        p.height = header.biHeight / 2; // an icon's DIB holds the colour image and the mask
        p.bits = header.biBitCount;
    }
    return p;
}

TEST(VersionInformation, FileVersionIsTheOneTheUpdateCheckCompares) {
    EXPECT_EQ(GetFileVersionStr(ProgramUnderTest()), L"1.0.0.0");
}

TEST(VersionInformation, NamesInUsEnglishWithCodePage1252) {
    const std::wstring path = ProgramUnderTest();
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_NE(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    struct Translation {
        WORD language, codePage;
    }* translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                                 &length));
    ASSERT_EQ(length, sizeof(Translation));
    EXPECT_EQ(translation->language, 0x409);
    EXPECT_EQ(translation->codePage, 1252);

    const std::map<std::wstring, std::wstring> expected = {
        {L"CompanyName", L"Quillmoth"},   {L"ProductName", L"Brisvane"},   {L"FileDescription", L"Brisvane"},
        {L"Comments", L"Brisvane"},       {L"FileVersion", L"1.0.0.0"},    {L"ProductVersion", L"1.0.0.0"},
    };
    for (const auto& [name, value] : expected) {
        wchar_t* text = nullptr;
        UINT chars = 0;
        const std::wstring query = L"\\StringFileInfo\\040904E4\\" + name;
        ASSERT_TRUE(::VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&text), &chars))
            << Narrow(name);
        EXPECT_EQ(std::wstring(text), value) << Narrow(name);
    }
}

// The text of the element that starts with the given tag and holds the given text, or "".
std::string ElementWith(const std::string& xml, const std::string& tag, const std::string& text) {
    for (size_t start = xml.find(tag); start != std::string::npos; start = xml.find(tag, start + 1)) {
        const std::string element = xml.substr(start, xml.find('>', start) - start);
        if (element.find(text) != std::string::npos)
            return element;
    }
    return {};
}

TEST(Manifest, AsksForAdministratorCommonControlsWindows7AndDpiAwareness) {
    UniqueModule module = LoadAsData();
    ASSERT_TRUE(module) << ::GetLastError();
    const std::string manifest =
        ResourceBytes(module.Get(), RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID);
    ASSERT_FALSE(manifest.empty());

    const std::string elevation = ElementWith(manifest, "<requestedExecutionLevel", "level=");
    EXPECT_NE(elevation.find("level=\"requireAdministrator\""), std::string::npos) << elevation;
    EXPECT_NE(elevation.find("uiAccess=\"false\""), std::string::npos) << elevation;

    // The test program and the program under test are built for the same processor.
    const std::string architecture = sizeof(void*) == 8 ? "amd64" : "x86";
    const std::string controls = ElementWith(manifest, "<assemblyIdentity", "Microsoft.Windows.Common-Controls");
    const std::vector<std::string> attributes = {"version=\"6.0.0.0\"", "publicKeyToken=\"6595b64144ccf1df\"",
                                                 "language=\"*\"", "type=\"win32\"",
                                                 "processorArchitecture=\"" + architecture + "\""};
    for (const std::string& attribute : attributes)
        EXPECT_NE(controls.find(attribute), std::string::npos) << attribute << " in " << controls;

    for (const char* system : {"{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"})
        EXPECT_NE(ElementWith(manifest, "<supportedOS", system), "") << system;
    EXPECT_NE(manifest.find("<description>Quillmoth</description>"), std::string::npos);

    // Dpi-aware, as Windows 7 reads it: in the Windows settings namespace of 2005.
    const std::string dpiAware = ElementWith(manifest, "<dpiAware", "xmlns=");
    EXPECT_NE(dpiAware.find("xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\""), std::string::npos)
        << dpiAware;
    EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos);
}

#pragma pack(push, 2)
struct GroupIconHeader {
    WORD reserved, type, count;
};
struct GroupIconEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST(Icon, HoldsA32BitImageOfEachSize) {
    UniqueModule module = LoadAsData();
    ASSERT_TRUE(module) << ::GetLastError();
    const std::string group = ResourceBytes(module.Get(), RT_GROUP_ICON, MAKEINTRESOURCEW(IDI_MAINICON));
    const auto header = Read<GroupIconHeader>(group, 0);
    ASSERT_EQ(header.type, 1);
    ASSERT_EQ(group.size(), sizeof(GroupIconHeader) + header.count * sizeof(GroupIconEntry));

    std::map<int, Picture> images;
    for (size_t i = 0; i < header.count; ++i) {
        const auto entry = Read<GroupIconEntry>(group, sizeof(GroupIconHeader) + i * sizeof(GroupIconEntry));
        const int size = entry.width == 0 ? 256 : entry.width; // 0 stands for 256
        EXPECT_EQ(entry.bitCount, 32) << size;
        const std::string image = ResourceBytes(module.Get(), RT_ICON, MAKEINTRESOURCEW(entry.id));
        EXPECT_EQ(image.size(), entry.bytes) << size;
        images[size] = Describe(image);
    }
    ASSERT_EQ(images.size(), header.count) << "two images of one size";
    for (int size : {16, 32, 48, 128, 256}) {
        ASSERT_TRUE(images.count(size)) << size;
        EXPECT_EQ(images[size].width, size);
        EXPECT_EQ(images[size].height, size);
        EXPECT_EQ(images[size].bits, 32) << size;
    }
    EXPECT_EQ(images.size(), 5u);

    // What the main window shows: the 48-pixel image, picked by Windows from the group.
    HICON icon = static_cast<HICON>(
        ::LoadImageW(module.Get(), MAKEINTRESOURCEW(IDI_MAINICON), IMAGE_ICON, 48, 48, LR_DEFAULTCOLOR));
    ASSERT_NE(icon, nullptr) << ::GetLastError();
    ICONINFO info = {};
    ASSERT_TRUE(::GetIconInfo(icon, &info));
    BITMAP colour = {};
    ::GetObjectW(info.hbmColor, sizeof(colour), &colour);
    EXPECT_EQ(colour.bmWidth, 48);
    EXPECT_EQ(colour.bmHeight, 48);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    ::DestroyIcon(icon);
}

// Drawn for each dpi it is shown at: 60 x 23 at 96 dpi, and as large again as the dpi is.
TEST(Badge, IsAPngDrawnForEachDpi) {
    UniqueModule module = LoadAsData();
    ASSERT_TRUE(module) << ::GetLastError();
    const struct {
        int id, width, height;
    } drawings[] = {{IDB_FACEBOOKLIKE, 60, 23}, {IDB_FACEBOOKLIKE_120, 75, 28}, {IDB_FACEBOOKLIKE_144, 90, 34},
                    {IDB_FACEBOOKLIKE_192, 120, 46}};
    for (const auto& d : drawings) {
        SCOPED_TRACE(d.id);
        const Picture badge = Describe(ResourceBytes(module.Get(), RT_RCDATA, MAKEINTRESOURCEW(d.id)));
        EXPECT_TRUE(badge.png);
        EXPECT_EQ(badge.width, d.width);
        EXPECT_EQ(badge.height, d.height);
    }
}

// Brisvane.com, the command line's twin, is a console program with the same manifest (administrator
// rights) and version information as Brisvane.exe.
TEST(ConsoleTwin, CarriesTheSameManifestAndVersionInformation) {
    const std::wstring twin = GetProgramFolder() + L"Brisvane.com";
    UniqueModule exe = LoadAsData(), com(::LoadLibraryExW(twin.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(exe);
    ASSERT_TRUE(com) << ::GetLastError();
    for (const auto& [type, name] : {std::pair{RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID},
                                     std::pair{RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO)}}) {
        const std::string expected = ResourceBytes(exe.Get(), type, name);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(ResourceBytes(com.Get(), type, name), expected);
    }
    const auto subsystem = [](const std::wstring& path) {
        const std::string file = ReadBytes(path);
        return Read<IMAGE_NT_HEADERS>(file, Read<uint32_t>(file, 0x3C)).OptionalHeader.Subsystem;
    };
    EXPECT_EQ(subsystem(twin), IMAGE_SUBSYSTEM_WINDOWS_CUI);
    EXPECT_EQ(subsystem(ProgramUnderTest()), IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

// The event viewer shows an event's text through the program's message table: each kind's message, in
// Brisvane.exe and in Brisvane.com, is the event's text and nothing else.
TEST(EventMessages, EachKindShowsTheTextAlone) {
    const wchar_t* text = L"Shown: 003.jpg (100% of the screen)";
    const DWORD_PTR arguments[] = {reinterpret_cast<DWORD_PTR>(text)};
    for (const wchar_t* program : {L"Brisvane.exe", L"Brisvane.com"}) {
        const UniqueModule module(
            ::LoadLibraryExW((GetProgramFolder() + program).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
        ASSERT_TRUE(module) << Narrow(program);
        for (const DWORD id : {InformationEventId, WarningEventId, ErrorEventId}) {
            wchar_t message[256] = {};
            const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY, module.Get(),
                                             id, 0, message, 256,
                                             reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(arguments)));
            EXPECT_EQ(std::wstring(message, n), text) << Narrow(program) << ", " << id;
        }
    }
}

// What the executable imports, read from its file: DLL name -> the functions taken from it.
std::map<std::string, std::vector<std::string>> Imports(const std::string& file) {
    std::map<std::string, std::vector<std::string>> imports;
    const auto pe = Read<uint32_t>(file, 0x3C);
    const auto nt = Read<IMAGE_NT_HEADERS>(file, pe); // the test is built for the program's architecture
    const auto* sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
        file.data() + pe + offsetof(IMAGE_NT_HEADERS, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader);
    const auto offset = [&](DWORD rva) -> size_t {
        for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i)
            if (rva >= sections[i].VirtualAddress && rva < sections[i].VirtualAddress + sections[i].SizeOfRawData)
                return rva - sections[i].VirtualAddress + sections[i].PointerToRawData;
        return file.size();
    };
    const auto text = [&](DWORD rva) {
        const size_t at = offset(rva);
        return at < file.size() ? std::string(file.c_str() + at) : std::string();
    };
    const DWORD table = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    for (size_t at = offset(table);; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const auto dll = Read<IMAGE_IMPORT_DESCRIPTOR>(file, at);
        if (!dll.Name)
            break;
        auto& functions = imports[text(dll.Name)];
        for (size_t thunk = offset(dll.OriginalFirstThunk ? dll.OriginalFirstThunk : dll.FirstThunk);;
             thunk += sizeof(IMAGE_THUNK_DATA)) {
            const auto entry = Read<IMAGE_THUNK_DATA>(file, thunk);
            if (!entry.u1.AddressOfData)
                break;
            if (!(entry.u1.Ordinal & IMAGE_ORDINAL_FLAG))
                functions.push_back(text(static_cast<DWORD>(entry.u1.AddressOfData) + 2)); // after the hint
        }
    }
    return imports;
}

// Start-up loads only what the first window needs; the shell, COM, the dialogs and the Internet
// client come at their first use. And nothing is imported that Windows Vista lacks.
TEST(Imports, OnlyWhatStartUpNeedsAndVistaHas) {
    const auto imports = Imports(ReadBytes(ProgramUnderTest()));
    ASSERT_FALSE(imports.empty());
    bool seen = false; // one the reading must find, so that it is known to work
    for (const auto& [dll, functions] : imports) {
        seen = seen || std::find(functions.begin(), functions.end(), "CreateProcessW") != functions.end();
        std::string name = dll;
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // KnownDLLs only: any other would be looked for beside the program before its first statement.
        EXPECT_TRUE(name == "kernel32.dll" || name == "user32.dll" || name == "gdi32.dll" || name == "advapi32.dll" ||
                    name == "msvcrt.dll")
            << dll;
        for (const std::string& function : functions)
            EXPECT_NE(function, "ChangeWindowMessageFilterEx") << "a Windows 7 function, imported from " << dll;
    }
    EXPECT_TRUE(seen);
}

} // namespace
