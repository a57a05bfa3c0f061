#include "ui/Picture.h"

#include <cstring>

namespace {

// The resource's bytes; they live as long as the module.
bool ResourceBytes(int resourceId, const BYTE*& data, DWORD& size) {
    const HMODULE module = ::GetModuleHandleW(nullptr);
    const HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(10)); // RT_RCDATA
    const HGLOBAL loaded = resource ? ::LoadResource(module, resource) : nullptr;
    data = loaded ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
    size = resource ? ::SizeofResource(module, resource) : 0;
    return data && size;
}

LONG BigEndian(const BYTE* p) { return static_cast<LONG>(p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]); }

} // namespace

UniqueIcon LoadPngResource(int resourceId, SIZE& size) {
    size = {};
    const BYTE* data = nullptr;
    DWORD bytes = 0;
    // The signature, then the IHDR chunk: length, type, width, height.
    if (!ResourceBytes(resourceId, data, bytes) || bytes < 24 || std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) != 0 ||
        std::memcmp(data + 12, "IHDR", 4) != 0)
        return {};
    const SIZE picture = {BigEndian(data + 16), BigEndian(data + 20)};
    if (picture.cx <= 0 || picture.cy <= 0)
        return {};
    // 0x00030000: the only format version the function takes.
    UniqueIcon icon(::CreateIconFromResourceEx(const_cast<BYTE*>(data), bytes, TRUE, 0x00030000, picture.cx,
                                               picture.cy, LR_DEFAULTCOLOR));
    if (icon)
        size = picture;
    return icon;
}
