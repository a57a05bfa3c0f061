// Pictures from the program's resources.
#pragma once

#include "common/Handles.h"

#include <windows.h>

// A PNG held as RCDATA, as a 32-bit icon of the picture's own size. The system decodes it as it does
// the PNG images of icons, so no image codec needs to be loaded. Empty when the resource is missing
// or is not a PNG image.
UniqueIcon LoadPngResource(int resourceId, SIZE& size);
