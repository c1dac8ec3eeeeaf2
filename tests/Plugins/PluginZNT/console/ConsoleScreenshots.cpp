// console_screenshots FOLDER: the test sheet dialog with each of its pages active, one
// PNG file per page (sheet-1-General.png, ...), then the configuration dialog of the
// console with each of its pages (config-1-Info.png, ...) and the advanced response dialog
// (advanced-response.png). Exit status 0 when every file was written.
#include <windows.h>

#include <cstdio>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/console/AdvancedResponseDlg.h"
#include "Plugins/PluginZNT/console/PluginConfigDlg.h"
#include "Plugins/PluginZNT/console/SettingsPage.h"
#include "Plugins/PluginZNT/res/resource.h"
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

// Shows the window, lets it paint and saves it; false when no file was written.
bool Photograph(HWND hWnd, const char* pszFolder, const CString& name) {
    ::SetWindowPos(hWnd, nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::ShowWindow(hWnd, SW_SHOW);
    PumpFor(300);
    CString path;
    path.Format("%s\\%s.png", pszFolder, name.GetString());
    HRESULT hr = SaveWindowPng(hWnd, path);
    std::printf("%s: 0x%08lX\n", path.GetString(), static_cast<unsigned long>(hr));
    return SUCCEEDED(hr);
}

// A console that received a service's configuration with a ready engine.
void BecomeConsoleWithReadyEngine() {
    theApp.m_config.m_bConsole = 1;
    theApp.m_bSessionLoggingCapable = 1;
    theApp.m_strEngineVersion = "8.2.0.14";
    theApp.m_nBasesRecords = 271828;
    theApp.m_basesDate = COleDateTime(45000.0);
    theApp.m_config.m_strEngineFolder = "C:\\Program Files\\Veltrane\\Plugins\\bin\\";
    theApp.m_config.m_strBasesFolder = "C:\\Program Files\\Veltrane\\Plugins\\bin\\Bases\\";
    theApp.m_config.m_actions[ACT_MODE] = VIRAL_CUSTOM;
    theApp.m_config.m_bScanHeuristic = 1;
    theApp.m_config.m_nHeuristicLevel = 0x4000;
}

int PhotographConfigurationDialog(const char* pszFolder) {
    BecomeConsoleWithReadyEngine();
    CPluginConfigDlg dialog(nullptr);
    if (!dialog.Create(IDD_CONFIG)) {
        std::fprintf(stderr, "console_screenshots: the configuration dialog cannot be created\n");
        return 1;
    }
    int failures = 0;
    for (int i = 0; i < static_cast<int>(dialog.m_sheet.m_pages.size()); ++i) {
        dialog.m_sheet.SetActivePage(i);
        CString name;
        name.Format("config-%d-%s", i + 1, dialog.m_sheet.GetPage(i)->m_strCaption.GetString());
        if (!Photograph(dialog.m_hWnd, pszFolder, name)) ++failures;
    }
    dialog.DestroyWindow();

    CAdvancedResponseDlg advanced(nullptr);
    for (const CAdvancedResponseDlg::Row& row : CAdvancedResponseDlg::kRows)
        advanced.*row.pMember = ResponseActionToIndex(theApp.m_config.m_actions[row.nSlot]);
    if (!advanced.Create(IDD_ADVANCED_RESPONSE) || !Photograph(advanced.m_hWnd, pszFolder, "advanced-response"))
        ++failures;
    advanced.DestroyWindow();
    return failures;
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
    failures += PhotographConfigurationDialog(argv[1]);
    return failures ? 1 : 0;
}
