// System libraries by name from the system folder, and the image list owner.
#include <gtest/gtest.h>

#include "framework/ImageList.h"
#include "framework/SystemLibrary.h"

TEST(AfxLoadSystemLibrary, LoadsFromTheSystemFolderOnly) {
    HMODULE hModule = AfxLoadSystemLibrary("msimg32.dll");
    ASSERT_NE(nullptr, hModule);
    EXPECT_NE(nullptr, ::GetProcAddress(hModule, "GradientFill"));
    char path[MAX_PATH] = "", folder[MAX_PATH] = "";
    ::GetModuleFileNameA(hModule, path, MAX_PATH);
    ::GetSystemDirectoryA(folder, MAX_PATH);
    EXPECT_EQ(0, _strnicmp(path, folder, strlen(folder))) << path;
    ::FreeLibrary(hModule);
    for (const char* name : {"..\\msimg32.dll", "C:\\temp\\msimg32.dll", "sub/msimg32.dll", ""}) {
        EXPECT_EQ(nullptr, AfxLoadSystemLibrary(name)) << name;
        EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), ::GetLastError()) << name;
    }
    EXPECT_EQ(nullptr, AfxLoadSystemLibrary("no-such-library.dll"));
}

TEST(CImageList, StripWithATransparentColour) {
    // Three 16 x 16 images: green background, one red pixel at (x, 5) in image x.
    const int width = 48, height = 16;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* pBits = nullptr;
    HBITMAP hStrip = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    ASSERT_NE(nullptr, hStrip);
    auto* pixels = static_cast<DWORD*>(pBits);
    for (int i = 0; i < width * height; ++i) pixels[i] = 0x00FF00;
    for (int image = 0; image < 3; ++image) pixels[5 * width + image * 16 + image] = 0xFF0000;

    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR4 | ILC_MASK, 120, 120));
    EXPECT_EQ(0, images.Add(hStrip, RGB(0, 255, 0)));
    ::DeleteObject(hStrip);
    ASSERT_EQ(3, images.GetImageCount());

    HDC hDC = ::CreateCompatibleDC(nullptr);
    HBITMAP hTarget = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    HGDIOBJ hOld = ::SelectObject(hDC, hTarget);
    RECT all = {0, 0, width, height};
    ::FillRect(hDC, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    HICON hIcon = images.ExtractIcon(2);
    ASSERT_NE(nullptr, hIcon);
    ::DrawIconEx(hDC, 0, 0, hIcon, 16, 16, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(RGB(255, 0, 0), ::GetPixel(hDC, 2, 5));      // the image's own pixel
    EXPECT_EQ(RGB(255, 255, 255), ::GetPixel(hDC, 3, 5));  // green is transparent
    EXPECT_EQ(nullptr, images.ExtractIcon(3));
    ::DestroyIcon(hIcon);
    ::SelectObject(hDC, hOld);
    ::DeleteObject(hTarget);
    ::DeleteDC(hDC);

    CImageList moved = std::move(images);
    EXPECT_EQ(nullptr, images.Get());
    EXPECT_EQ(3, moved.GetImageCount());
}
