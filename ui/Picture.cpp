#include "ui/Picture.h"

#include <wincodec.h>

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

} // namespace

UniqueBitmap LoadPngResource(int resourceId, SIZE& size) {
    size = {};
    const BYTE* data = nullptr;
    DWORD bytes = 0;
    if (!ResourceBytes(resourceId, data, bytes))
        return {};

    UniqueCom<IWICImagingFactory> factory;
    UniqueCom<IWICStream> stream;
    UniqueCom<IWICBitmapDecoder> decoder;
    UniqueCom<IWICBitmapFrameDecode> frame;
    UniqueCom<IWICFormatConverter> converter;
    if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(factory.Receive()))) ||
        FAILED(factory.Get()->CreateStream(stream.Receive())) ||
        FAILED(stream.Get()->InitializeFromMemory(const_cast<BYTE*>(data), bytes)) ||
        FAILED(factory.Get()->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.Receive())) ||
        FAILED(decoder.Get()->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand)) ||
        FAILED(decoder.Get()->GetFrame(0, frame.Receive())) ||
        FAILED(factory.Get()->CreateFormatConverter(converter.Receive())) ||
        FAILED(converter.Get()->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                           nullptr, 0, WICBitmapPaletteTypeCustom)))
        return {};

    UINT width = 0, height = 0;
    if (FAILED(converter.Get()->GetSize(&width, &height)) || width == 0 || height == 0)
        return {};
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height); // top-down, as WIC delivers rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || FAILED(converter.Get()->CopyPixels(nullptr, width * 4, width * 4 * height, static_cast<BYTE*>(bits))))
        return {};
    size = {static_cast<LONG>(width), static_cast<LONG>(height)};
    return bitmap;
}
