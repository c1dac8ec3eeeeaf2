// quickscan_screenshot FOLDER: the configuration dialog after a quick scan of a folder with
// findings (the stand-in engine with the test bases), as FOLDER\quick-scan-completed.png.
// Exit status 0 when the scan ended and the picture was written.
#include <windows.h>

#include <cstdio>
#include <string>

#include "ConsoleEngineFolder.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/console/PluginConfigDlg.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "Screenshot.h"
#include "tests/platform/engine/TestFiles.h"

namespace {

// The title alone does not end the wait. The page must also have let go of its worker, so that the
// dialog is neither photographed nor destroyed while m_pWorker is still set.
bool Completed(CPluginConfigDlg& dialog) {
    char title[64] = "";
    ::GetWindowTextA(dialog.m_pageProgress.m_hWnd, title, sizeof title);
    return std::string(title) == "Completed" && !dialog.m_pageProgress.m_pWorker;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quickscan_screenshot FOLDER\n");
        return 2;
    }
    theApp.m_config.m_bConsole = 1;
    UseConsoleEngineFrom("bin");
    CScratchFolder scratch;
    // Of the six files written here, letter.doc and photos\holiday.jpg carry no marker, so the
    // scan meets files with and without one.
    scratch.Write("invoice.exe", "MZ " + Marker(1) + " payload");
    scratch.Write("letter.doc", "Dear reader");
    scratch.Write("setup.zip", Marker(10));
    scratch.Write("tool.exe", Marker(3));
    scratch.MakeFolder("photos");
    scratch.Write("photos\\holiday.jpg", "jpeg data");
    scratch.Write("photos\\cleaned.scr", Marker(2));

    CPluginConfigDlg dialog;
    if (!dialog.Create(IDD_CONFIG)) {
        std::fprintf(stderr, "quickscan_screenshot: the dialog cannot be created\n");
        return 1;
    }
    ShowAtCorner(dialog.m_hWnd);
    dialog.m_sheet.SetActivePage(&dialog.m_pageQuickScan);
    ::SetDlgItemTextA(dialog.m_pageQuickScan.m_hWnd, IDC_QUICK_FOLDER, scratch.Path().c_str());
    ::PostMessageA(dialog.m_pageQuickScan.GetDlgItem(IDC_QUICK_SCAN_FOLDER), BM_CLICK, 0, 0);
    // The click above was posted, not sent, so nothing happens until this loop pumps messages. It
    // gives up after 20000 ms.
    bool completed = PumpMessages(20000, [&] { return Completed(dialog); });
    if (!completed) std::fprintf(stderr, "quickscan_screenshot: the scan did not end\n");
    // The && skips the picture when the scan did not end, so an unfinished page leaves no new
    // picture and the exit status becomes 1.
    bool written = completed && Photograph(dialog.m_hWnd, argv[1], "quick-scan-completed");
    dialog.DestroyWindow();
    theApp.UnloadEngine();
    return written ? 0 : 1;
}
