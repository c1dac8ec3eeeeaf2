// Window pictures: the PNG file holds the window's own pixels at its size.
#include <windows.h>

#include <gtest/gtest.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <string>
#include <vector>

#include "WindowCapture.h"

using Microsoft::WRL::ComPtr;

namespace {
// A decoded picture in memory. The rows have no padding, so a pixel's place follows from the width
// alone.
struct Picture {
    UINT width = 0, height = 0;
    std::vector<BYTE> bgr;  // top-down rows, 3 bytes a pixel
    COLORREF At(UINT x, UINT y) const {
        // For a width of 120, pixel (119, 79) starts at byte (79 * 120 + 119) * 3 = 28797, the
        // last three of 28800.
        const BYTE* p = &bgr[(y * width + x) * 3];
        return RGB(p[2], p[1], p[0]);
    }
};

// Decodes the file independently of the code under test. Each step runs only if those before it
// succeeded, so the first failure is what the caller gets. COM must be initialised on the thread.
HRESULT ReadPng(const wchar_t* pszPath, Picture* pPicture) {
    ComPtr<IWICImagingFactory> factory;
    HRESULT hr = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
    ComPtr<IWICBitmapDecoder> decoder;
    if (SUCCEEDED(hr)) hr = factory->CreateDecoderFromFilename(pszPath, nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand, &decoder);
    GUID format{};
    if (SUCCEEDED(hr)) hr = decoder->GetContainerFormat(&format);
    // The decoder is chosen by content, so a different image format under a .png name would
    // otherwise be accepted.
    if (SUCCEEDED(hr) && format != GUID_ContainerFormatPng) hr = E_FAIL;
    ComPtr<IWICBitmapFrameDecode> frame;
    if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, &frame);
    ComPtr<IWICFormatConverter> converter;
    if (SUCCEEDED(hr)) hr = factory->CreateFormatConverter(&converter);
    // Converts whatever pixel format the file uses to the 3 bytes a pixel that Picture expects.
    if (SUCCEEDED(hr))
        hr = converter->Initialize(frame.Get(), GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom);
    if (SUCCEEDED(hr)) hr = converter->GetSize(&pPicture->width, &pPicture->height);
    if (SUCCEEDED(hr)) {
        pPicture->bgr.resize(pPicture->width * pPicture->height * 3);
        hr = converter->CopyPixels(nullptr, pPicture->width * 3, static_cast<UINT>(pPicture->bgr.size()),
                                   pPicture->bgr.data());
    }
    return hr;
}

// Provides a plain red window and a temporary path that is free of a file from an earlier run.
class WindowCapture : public ::testing::Test {
protected:
    void SetUp() override {
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        WNDCLASSA wc{};
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        // DefWindowProcA erases the background with this brush, so the window needs no paint code
        // to have a known colour.
        wc.hbrBackground = m_hRed;
        wc.lpszClassName = "CaptureProbe";
        ::RegisterClassA(&wc);
        // A popup without a border has a client area of the full 120 by 80, so its edge pixels are
        // red too. It is created hidden.
        m_hWnd = ::CreateWindowExA(0, "CaptureProbe", "", WS_POPUP, 10, 10, 120, 80, nullptr, nullptr, nullptr, nullptr);
        char folder[MAX_PATH];
        ::GetTempPathA(MAX_PATH, folder);
        m_path = std::string(folder) + "window-capture-test.png";
        ::DeleteFileA(m_path.c_str());
    }
    void TearDown() override {
        ::DestroyWindow(m_hWnd);
        ::DeleteFileA(m_path.c_str());
        ::DeleteObject(m_hRed);
        ::CoUninitialize();
    }

    // Initialised with the fixture object, hence before SetUp puts it into the window class.
    HBRUSH m_hRed = ::CreateSolidBrush(RGB(200, 30, 40));
    HWND m_hWnd = nullptr;
    std::string m_path;
};
}  // namespace

TEST_F(WindowCapture, SavesTheWindowAsPng) {
    EXPECT_EQ(E_INVALIDARG, SaveWindowPng(m_hWnd, m_path.c_str()));  // not shown yet
    ::ShowWindow(m_hWnd, SW_SHOWNA);
    ASSERT_EQ(S_OK, SaveWindowPng(m_hWnd, m_path.c_str()));
    std::wstring widePath(m_path.begin(), m_path.end());
    Picture picture;
    ASSERT_EQ(S_OK, ReadPng(widePath.c_str(), &picture));
    EXPECT_EQ(120u, picture.width);
    EXPECT_EQ(80u, picture.height);
    EXPECT_EQ(RGB(200, 30, 40), picture.At(60, 40));
    // The bottom right pixel; a picture that is shifted or cut would miss the colour here.
    EXPECT_EQ(RGB(200, 30, 40), picture.At(119, 79));
    // The window is visible by now, so the failure comes from the path.
    EXPECT_TRUE(FAILED(SaveWindowPng(m_hWnd, "Z:\\no\\such\\folder\\x.png")));
}
