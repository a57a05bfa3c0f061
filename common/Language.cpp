#include "common/Language.h"

#include <atomic>

namespace {

constexpr Language kLanguages[] = {
    {L"en", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), L"English", ANSI_CHARSET, false},
    {L"de", MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), L"Deutsch", ANSI_CHARSET, false},
    {L"fr", MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH), L"Français", ANSI_CHARSET, false},
    {L"es", MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MODERN), L"Español", ANSI_CHARSET, false},
    {L"it", MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN), L"Italiano", ANSI_CHARSET, false},
    {L"pt-BR", MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN), L"Português (Brasil)", ANSI_CHARSET, false},
    {L"nl", MAKELANGID(LANG_DUTCH, SUBLANG_DUTCH), L"Nederlands", ANSI_CHARSET, false},
    {L"pl", MAKELANGID(LANG_POLISH, SUBLANG_POLISH_POLAND), L"Polski", EASTEUROPE_CHARSET, false},
    {L"ru", MAKELANGID(LANG_RUSSIAN, SUBLANG_RUSSIAN_RUSSIA), L"Русский", RUSSIAN_CHARSET, false},
    {L"tr", MAKELANGID(LANG_TURKISH, SUBLANG_TURKISH_TURKEY), L"Türkçe", TURKISH_CHARSET, false},
    {L"ja", MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), L"日本語", SHIFTJIS_CHARSET, true},
    {L"zh-CN", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), L"中文(简体)", GB2312_CHARSET, true},
    {L"ko", MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN), L"한국어", HANGUL_CHARSET, true},
};
constexpr const Language& kEnglish = kLanguages[0];

std::atomic<const Language*> current{&kEnglish};

// The entry in one language's string table: a block of 16 counted strings per id / 16 + 1.
bool FindText(UINT id, LANGID language, std::wstring& text) {
    const HMODULE module = ::GetModuleHandleW(nullptr);
    const HRSRC found = ::FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), language);
    const HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const auto* entry = loaded ? static_cast<const wchar_t*>(::LockResource(loaded)) : nullptr;
    if (!entry)
        return false;
    const DWORD size = ::SizeofResource(module, found) / sizeof(wchar_t);
    const wchar_t* end = entry + size;
    for (UINT i = 0; i < id % 16; ++i) {
        if (entry >= end)
            return false;
        entry += 1 + *entry;
    }
    if (entry >= end || *entry == 0 || entry + 1 + *entry > end)
        return false;
    text.assign(entry + 1, *entry);
    return true;
}

} // namespace

std::basic_string_view<Language> Languages() { return {kLanguages, std::size(kLanguages)}; }

const Language* LanguageByTag(std::wstring_view tag) {
    for (const Language& language : kLanguages)
        if (::CompareStringOrdinal(language.tag, -1, tag.data(), static_cast<int>(tag.size()), TRUE) == CSTR_EQUAL)
            return &language;
    return nullptr;
}

const Language& WindowsLanguage() {
    const LANGID windows = ::GetThreadUILanguage();
    // Chinese in Traditional script is not Simplified: it stays English rather than another script.
    const bool simplified = SUBLANGID(windows) == SUBLANG_CHINESE_SIMPLIFIED ||
                            SUBLANGID(windows) == SUBLANG_CHINESE_SINGAPORE;
    for (const Language& language : kLanguages)
        if (PRIMARYLANGID(language.id) == PRIMARYLANGID(windows) &&
            (PRIMARYLANGID(windows) != LANG_CHINESE || simplified))
            return language;
    return kEnglish;
}

void UseLanguage(const Language& language) { current = &language; }

const Language& CurrentLanguage() { return *current.load(); }

// Every text is a template: %% stands for a %, with parts or without.
static std::wstring RawText(UINT id) {
    std::wstring text;
    if (!FindText(id, CurrentLanguage().id, text))
        FindText(id, kEnglish.id, text);
    return text;
}

std::wstring Text(UINT id) { return FillPlaceholders(RawText(id), {}); }

std::wstring Text(UINT id, std::initializer_list<std::wstring_view> parts) { return FillPlaceholders(RawText(id), parts); }

std::wstring FillPlaceholders(std::wstring_view text, std::initializer_list<std::wstring_view> parts) {
    std::wstring filled;
    filled.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t next = i + 1 < text.size() ? text[i + 1] : L'\0';
        if (text[i] != L'%' || !(next == L'%' || (next >= L'1' && next <= L'9'))) {
            filled += text[i];
            continue;
        }
        ++i;
        if (next == L'%')
            filled += L'%';
        else if (static_cast<size_t>(next - L'1') < parts.size())
            filled += *(parts.begin() + (next - L'1'));
    }
    return filled;
}
