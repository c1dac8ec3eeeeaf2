// console_screenshots FOLDER: the test sheet dialog with each of its pages active, one
// PNG file per page (sheet-1-General.png, ...). Exit status 0 when every file was written.
#include <windows.h>

#include <cstdio>

#include "TestSheetDialog.h"
#include "WindowCapture.h"

namespace {
// Lets the dialog and its controls paint.
void PumpFor(DWORD ms) {
    DWORD start = ::GetTickCount();
    MSG msg;
    while (::GetTickCount() - start < ms) {
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::Sleep(10);
    }
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: console_screenshots FOLDER\n");
        return 2;
    }
    CTestSheetDialog dialog;
    if (!dialog.Create(IDD_TEST_SHEET)) {
        std::fprintf(stderr, "console_screenshots: the dialog cannot be created\n");
        return 1;
    }
    ::SetWindowPos(dialog.m_hWnd, nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dialog.ShowWindow(SW_SHOW);
    int failures = 0;
    for (int i = 0; i < static_cast<int>(dialog.m_sheet.m_pages.size()); ++i) {
        dialog.m_sheet.SetActivePage(i);
        PumpFor(300);
        CString path;
        path.Format("%s\\sheet-%d-%s.png", argv[1], i + 1, dialog.m_sheet.GetPage(i)->m_strCaption.GetString());
        HRESULT hr = SaveWindowPng(dialog.m_hWnd, path);
        std::printf("%s: 0x%08lX\n", path.GetString(), static_cast<unsigned long>(hr));
        if (FAILED(hr)) ++failures;
    }
    dialog.DestroyWindow();
    return failures ? 1 : 0;
}
