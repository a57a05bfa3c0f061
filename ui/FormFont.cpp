#include "ui/FormFont.h"

#include "common/Language.h"

namespace {

// The face of the system's message font, read once: every font a form makes asks for it.
const std::wstring& MessageFontFace() {
    static const std::wstring face = [] {
        NONCLIENTMETRICSW metrics = {};
        metrics.cbSize = sizeof(metrics);
        return ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)
                   ? std::wstring(metrics.lfMessageFont.lfFaceName)
                   : std::wstring();
    }();
    return face;
}

} // namespace

FormFace FormFontFace() {
    const Language& language = CurrentLanguage();
    // An empty face leaves the choice to the font mapper, by the character set.
    return {language.ownScript ? MessageFontFace() : L"Tahoma", language.charset};
}
