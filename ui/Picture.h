// Pictures from the program's resources.
#pragma once

#include "common/Handles.h"

#include <windows.h>

// Decodes a PNG held as RCDATA into a premultiplied 32-bit top-down bitmap, ready for
// GdiAlphaBlend. Empty when the resource is missing or is not a PNG image.
UniqueBitmap LoadPngResource(int resourceId, SIZE& size);
