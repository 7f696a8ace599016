// The overlay's images through the Windows imaging component (WIC), which
// every Windows since XP SP3 has and Wine provides.
#include "board/sim/overlay_image.h"

#include <wincodec.h>
#include <windows.h>

#include <utility>

namespace kdxsim {
namespace {

// Releases the COM object it holds when it goes.
template <class T>
struct com_ref {
    T* p = nullptr;
    com_ref() = default;
    com_ref(const com_ref&) = delete;
    com_ref& operator=(const com_ref&) = delete;
    ~com_ref()
    {
        if (p)
            p->Release();
    }
    T** out() { return &p; }
    T* operator->() const { return p; }
};

// COM for the calling thread (the overlay's drawing thread), for one decode.
struct com_scope {
    const bool entered = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    ~com_scope()
    {
        if (entered)
            CoUninitialize();
    }
};

// The image as 24-bit BGR, rows top down, turned into RGB in out.
bool copy_rgb(IWICImagingFactory* factory, IWICBitmapSource* frame, rgb_picture* out)
{
    com_ref<IWICFormatConverter> converter;
    UINT width = 0;
    UINT height = 0;
    if (FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(frame, GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)) ||
        FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0)
        return false;
    const UINT stride = width * 3;
    out->width = width;
    out->height = height;
    out->rgb.resize(size_t(stride) * height);
    if (FAILED(converter->CopyPixels(nullptr, stride, UINT(out->rgb.size()), out->rgb.data())))
        return false;
    for (size_t i = 0; i < out->rgb.size(); i += 3)
        std::swap(out->rgb[i], out->rgb[i + 2]);
    return true;
}

} // namespace

bool decode_image(const uint8_t* data, size_t size, rgb_picture* out)
{
    com_scope com;
    com_ref<IWICImagingFactory> factory;
    com_ref<IWICStream> stream;
    com_ref<IWICBitmapDecoder> decoder;
    com_ref<IWICBitmapFrameDecode> frame;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.out()))))
        return false;
    if (FAILED(factory->CreateStream(stream.out())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), DWORD(size))) ||
        FAILED(factory->CreateDecoder(GUID_ContainerFormatJpeg, nullptr, decoder.out())) ||
        FAILED(decoder->Initialize(stream.p, WICDecodeMetadataCacheOnDemand)) ||
        FAILED(decoder->GetFrame(0, frame.out())))
        return false;
    return copy_rgb(factory.p, frame.p, out);
}

} // namespace kdxsim
