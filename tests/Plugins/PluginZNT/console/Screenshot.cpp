#include "Screenshot.h"

#include <cstdio>
#include <string>

#include "WindowCapture.h"

bool PumpMessages(DWORD ms, const std::function<bool()>& until) {
    DWORD start = ::GetTickCount();
    MSG msg;
    while (::GetTickCount() - start < ms) {
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        if (until && until()) return true;
        ::Sleep(10);
    }
    return !until;
}

void ShowAtCorner(HWND hWnd) {
    ::SetWindowPos(hWnd, nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::ShowWindow(hWnd, SW_SHOW);
}

bool Photograph(HWND hWnd, const char* pszFolder, const char* pszName) {
    ShowAtCorner(hWnd);
    PumpMessages(300);
    std::string path = std::string(pszFolder) + "\\" + pszName + ".png";
    HRESULT hr = SaveWindowPng(hWnd, path.c_str());
    std::printf("%s: 0x%08lX\n", path.c_str(), static_cast<unsigned long>(hr));
    return SUCCEEDED(hr);
}
