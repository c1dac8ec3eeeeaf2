/*
 * Saves a picture of a visible window, frame included, as a PNG file. SaveWindowPng forces a
 * repaint and measures the window, CopyWindowPixels copies it through an off-screen bitmap into a
 * plain byte array, and EncodePng writes that array with the Windows Imaging Component. Width,
 * height and stride must describe the same array all the way through.
 */
#include "WindowCapture.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <vector>

using Microsoft::WRL::ComPtr;

namespace {
// The window's pixels as top-down rows of 24-bit BGR, each row padded to 4 bytes.
bool CopyWindowPixels(HWND hWnd, int width, int height, std::vector<BYTE>* pPixels, UINT* pStride) {
    BITMAPINFO info{};
    // A negative height makes the rows run from top to bottom, the order WritePixels expects.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* pBits = nullptr;
    HBITMAP hBitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (!hBitmap) return false;
    HDC hWindowDC = ::GetWindowDC(hWnd);
    HDC hMemoryDC = ::CreateCompatibleDC(hWindowDC);
    HGDIOBJ hOld = ::SelectObject(hMemoryDC, hBitmap);
    bool copied = ::BitBlt(hMemoryDC, 0, 0, width, height, hWindowDC, 0, 0, SRCCOPY | CAPTUREBLT) != FALSE;
    ::GdiFlush();
    *pStride = static_cast<UINT>((width * 3 + 3) & ~3);
    // The bits are read directly, so drawing queued by GDI had to be flushed first. They belong to
    // the bitmap and are copied before it is deleted. Rows are padded: a width of 101 takes 303
    // bytes and a stride of 304.
    const BYTE* pBytes = static_cast<const BYTE*>(pBits);
    pPixels->assign(pBytes, pBytes + static_cast<size_t>(*pStride) * static_cast<size_t>(height));
    ::SelectObject(hMemoryDC, hOld);
    ::DeleteDC(hMemoryDC);
    ::ReleaseDC(hWnd, hWindowDC);
    ::DeleteObject(hBitmap);
    return copied;
}

HRESULT EncodePng(const wchar_t* pszPath, UINT width, UINT height, UINT stride, std::vector<BYTE>& pixels) {
    ComPtr<IWICImagingFactory> factory;
    // Each later step runs only if those before it succeeded, so hr ends as the first error.
    HRESULT hr = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
    ComPtr<IWICStream> stream;
    if (SUCCEEDED(hr)) hr = factory->CreateStream(&stream);
    if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(pszPath, GENERIC_WRITE);
    ComPtr<IWICBitmapEncoder> encoder;
    if (SUCCEEDED(hr)) hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> properties;
    if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(&frame, &properties);
    if (SUCCEEDED(hr)) hr = frame->Initialize(properties.Get());
    if (SUCCEEDED(hr)) hr = frame->SetSize(width, height);
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
    // SetPixelFormat may answer with another format than the one asked for, and the pixels would
    // then be misread.
    if (SUCCEEDED(hr) && format != GUID_WICPixelFormat24bppBGR) hr = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    if (SUCCEEDED(hr)) hr = frame->WritePixels(height, stride, static_cast<UINT>(pixels.size()), pixels.data());
    if (SUCCEEDED(hr)) hr = frame->Commit();
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    return hr;
}
}  // namespace

HRESULT SaveWindowPng(HWND hWnd, const char* pszPath) {
    if (!::IsWindow(hWnd) || !::IsWindowVisible(hWnd) || !pszPath) return E_INVALIDARG;
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT rc;
    ::GetWindowRect(hWnd, &rc);
    int width = rc.right - rc.left, height = rc.bottom - rc.top;
    if (width <= 0 || height <= 0) return E_INVALIDARG;
    std::vector<BYTE> pixels;
    UINT stride = 0;
    if (!CopyWindowPixels(hWnd, width, height, &pixels, &stride)) return HRESULT_FROM_WIN32(::GetLastError());

    // Passing -1 makes the length include the terminator. If the conversion fails, the one zeroed
    // element stands for an empty path.
    int length = ::MultiByteToWideChar(CP_ACP, 0, pszPath, -1, nullptr, 0);
    std::vector<wchar_t> path(static_cast<size_t>(length > 0 ? length : 1));
    ::MultiByteToWideChar(CP_ACP, 0, pszPath, -1, path.data(), length);

    HRESULT hrInit = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HRESULT hr = EncodePng(path.data(), static_cast<UINT>(width), static_cast<UINT>(height), stride, pixels);
    // Only a successful start is balanced. It fails when the thread already uses another COM mode,
    // and COM is then still usable. EncodePng has released its interfaces by now.
    if (SUCCEEDED(hrInit)) ::CoUninitialize();
    return hr;
}
