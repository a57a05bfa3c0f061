// The language the program speaks, and its texts from that language's string table (resources/languages).
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>

struct Language {
    const wchar_t* tag; // as /lang and the stored preference name it: "de", "pt-BR"
    LANGID id; // its string table's language
    const wchar_t* name; // in its own words, as Settings lists it
    BYTE charset; // the character set its letters are in, for the font mapper
    bool ownScript; // letters that Tahoma lacks: written in the face Windows uses for its messages
};

// Every language the program has a string table for, English first.
std::basic_string_view<Language> Languages();
// The language of the tag (letter case ignored), or nothing.
const Language* LanguageByTag(std::wstring_view tag);
// The Windows display language when the program speaks it, else English.
const Language& WindowsLanguage();

// The texts come from this language from now on; set once at start-up, before any thread starts.
void UseLanguage(const Language& language);
const Language& CurrentLanguage();

// The text of a string table entry in the current language, English where that language lacks it. Every
// text is a template: %% in it is a %, with or without parts.
std::wstring Text(UINT id);
// The same with %1 to %9 replaced by the parts, in whatever order the language puts them; %% is a %.
std::wstring Text(UINT id, std::initializer_list<std::wstring_view> parts);
// A text with numbered placeholders filled in, as Text(id, parts) does it.
std::wstring FillPlaceholders(std::wstring_view text, std::initializer_list<std::wstring_view> parts);
