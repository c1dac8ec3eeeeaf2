// console_screenshots FOLDER: the test sheet dialog with each of its pages active, one
// PNG file per page (sheet-1-General.png, ...), then the dialog with the Custom responses
// and Updates pages (pages-2-Custom-responses.png, ...). Exit status 0 when every file was
// written.
#include <windows.h>

#include <cstdio>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "ResponsePagesDialog.h"
#include "TestSheetDialog.h"
#include "Plugins/PluginZNT/res/resource.h"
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

// Shows the dialog and saves it with each of its pages active as FOLDER\PREFIX-N-PAGE.png;
// the number of pictures that could not be saved.
int CaptureEachPage(CTreeSheetDialog& dialog, UINT nTemplate, const char* pszFolder, const char* pszPrefix) {
    if (!dialog.Create(nTemplate)) {
        std::fprintf(stderr, "console_screenshots: the %s dialog cannot be created\n", pszPrefix);
        return 1;
    }
    ::SetWindowPos(dialog.m_hWnd, nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dialog.ShowWindow(SW_SHOW);
    CTreeSheet& sheet = *dialog.GetPageHost();
    int failures = 0;
    for (int i = 0; i < static_cast<int>(sheet.m_pages.size()); ++i) {
        sheet.SetActivePage(i);
        PumpFor(300);
        CString path;
        path.Format("%s\\%s-%d-%s.png", pszFolder, pszPrefix, i + 1, sheet.GetPage(i)->m_strCaption.GetString());
        path.Replace(' ', '-');
        HRESULT hr = SaveWindowPng(dialog.m_hWnd, path);
        std::printf("%s: 0x%08lX\n", path.GetString(), static_cast<unsigned long>(hr));
        if (FAILED(hr)) ++failures;
    }
    dialog.DestroyWindow();
    return failures;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: console_screenshots FOLDER\n");
        return 2;
    }
    int failures = 0;
    {
        CTestSheetDialog dialog;
        failures += CaptureEachPage(dialog, IDD_TEST_SHEET, argv[1], "sheet");
    }
    theApp.LoadDefaultResponses();
    {
        CResponsePagesDialog dialog;
        failures += CaptureEachPage(dialog, IDD_CONFIG, argv[1], "pages");
    }
    return failures ? 1 : 0;
}
