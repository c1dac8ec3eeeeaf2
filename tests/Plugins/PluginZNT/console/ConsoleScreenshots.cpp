// console_screenshots FOLDER: the test sheet dialog with each of its pages active, one
// PNG file per page (sheet-1-General.png, ...), and the console's own pages in their host
// with sample settings (pages-1-Scanning rules.png, ...). Exit status 0 when every file
// was written.
#include <windows.h>

#include <cstdio>

#include "PageTestDialog.h"
#include "Plugins/PluginZNT/console/EditOverrideDlg.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "Plugins/PluginZNT/settings/UserList.h"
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

// Each page of the dialog's sheet active in turn, saved as PREFIX-N-CAPTION.png; the
// number of files that could not be written, or 1 when the dialog cannot be created.
int ShootPages(CTreeSheetDialog& dialog, UINT nTemplateId, const char* pszFolder, const char* pszPrefix) {
    if (!dialog.Create(nTemplateId)) {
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
        HRESULT hr = SaveWindowPng(dialog.m_hWnd, path);
        std::printf("%s: 0x%08lX\n", path.GetString(), static_cast<unsigned long>(hr));
        if (FAILED(hr)) ++failures;
    }
    dialog.DestroyWindow();
    return failures;
}

// Settings that fill the console's pages.
void SampleSettings() {
    auto add = [](const char* pszText, int nType, int nComparison, BYTE bEnabled) {
        COverride o;
        o.m_strLocation = pszText;
        o.m_nType = nType;
        o.m_nComparison = nComparison;
        o.m_bEnabled = bEnabled;
        theApp.m_config.m_overrides.push_back(o);
    };
    add("windowsupdate.example", OVERRIDE_SITE_NAME, COMPARE_ENDS_WITH, 1);
    add("video/", OVERRIDE_CONTENT_TYPE, COMPARE_STARTS_WITH, 1);
    add(".iso", OVERRIDE_FILE_NAME, COMPARE_ENDS_WITH, 0);
    g_userList.Add("staff", "Everyone on the staff", 1, 1, 0, 0);
    g_userList.Add("admins", "Administrators", 1, 0, 0, 0);
    g_userList.Add("alice", "Alice Example", 0, 1, 0, 0);
    g_userList.Add("bob", "", 0, 0, 0, 0);
    theApp.m_config.m_bApplyToAllUsers = 0;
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
        failures += ShootPages(dialog, IDD_TEST_SHEET, argv[1], "sheet");
    }
    SampleSettings();
    {
        CPageTestDialog dialog;
        failures += ShootPages(dialog, IDD_CONFIG, argv[1], "pages");
    }
    {
        CEditOverrideDlg dialog(OVERRIDE_SITE_NAME, COMPARE_ENDS_WITH, "windowsupdate.example", nullptr);
        if (dialog.Create(IDD_EDIT_OVERRIDE)) {
            ::SetWindowPos(dialog.m_hWnd, nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            dialog.ShowWindow(SW_SHOW);
            PumpFor(300);
            CString path;
            path.Format("%s\\edit-override.png", argv[1]);
            HRESULT hr = SaveWindowPng(dialog.m_hWnd, path);
            std::printf("%s: 0x%08lX\n", path.GetString(), static_cast<unsigned long>(hr));
            if (FAILED(hr)) ++failures;
            dialog.DestroyWindow();
        } else {
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
