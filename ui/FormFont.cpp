#include "ui/FormFont.h"

#include "common/Language.h"

FormFace FormFontFace() {
    const Language& language = CurrentLanguage();
    if (!language.ownScript)
        return {L"Tahoma", language.charset};
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) ||
        !metrics.lfMessageFont.lfFaceName[0])
        return {L"", language.charset}; // the font mapper's choice for the character set
    return {metrics.lfMessageFont.lfFaceName, language.charset};
}
