// The language a test program's texts come from while a test needs it.
#pragma once

#include "common/Language.h"

// Speaks the language of the tag while it lives, then the one spoken before.
class SpokenLanguage {
public:
    explicit SpokenLanguage(const wchar_t* tag) : before_(CurrentLanguage()) { UseLanguage(*LanguageByTag(tag)); }
    ~SpokenLanguage() { UseLanguage(before_); }
    SpokenLanguage(const SpokenLanguage&) = delete;
    SpokenLanguage& operator=(const SpokenLanguage&) = delete;

private:
    const Language& before_;
};
