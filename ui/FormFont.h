// The face the forms write in: Tahoma, which the layouts are drawn for, where it has the language's
// letters; for Japanese, Chinese and Korean the face Windows writes its messages in.
#pragma once

#include <windows.h>

#include <string>

struct FormFace {
    std::wstring name;
    BYTE charset; // the language's, so that the font mapper picks a face with its letters
};

FormFace FormFontFace();
