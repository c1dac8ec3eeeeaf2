// quickscan_speed [FILES [RUNS]]: files a second of the quick scan through the real Progress
// page in the modal dialog, against the engine's direct file scan of the same folder of small
// files (the stand-in engine with the test bases next to the program, in bin\). Each is run
// RUNS times (3) and its best run counts, since the machine is shared. Prints both and their
// ratio.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ConsoleEngineFolder.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/console/PluginConfigDlg.h"
#include "Plugins/PluginZNT/engine/EngineTable.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "GuiDriver.h"
#include "tests/platform/engine/TestFiles.h"

namespace {

double Seconds(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    ::QueryPerformanceCounter(&now);
    ::QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

LARGE_INTEGER Now() {
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return now;
}

// The folder listed, and the engine call the worker makes for each of its files, one after
// another on this thread.
double DirectSeconds(const std::string& folder) {
    LARGE_INTEGER start = Now();
    std::vector<std::string> files;
    WIN32_FIND_DATAA found;
    HANDLE hFind = ::FindFirstFileA((folder + "\\*.*").c_str(), &found);
    for (BOOL more = hFind != INVALID_HANDLE_VALUE; more; more = ::FindNextFileA(hFind, &found))
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(folder + "\\" + found.cFileName);
    if (hFind != INVALID_HANDLE_VALUE) ::FindClose(hFind);
    for (const std::string& file : files) {
        CScanResult result;
        ScanContext context;
        context.m_pResult = &result;
        DWORD hRequest = 0;
        ZntScanFile(file.c_str(), 4, 0x63, 1, DWORD(-1), &context, &hRequest, &result);
    }
    return Seconds(start);
}

// From the click on Scan to the page titled "Completed", in the modal dialog as the console
// runs it; a scan must end within the driver's limit for a modal call (-1 otherwise).
double PageSeconds(const std::string& folder, int& nCounted) {
    CPluginConfigDlg dialog;
    double seconds = -1;
    gui::RunModal(dialog, [&](HWND hDialog) {
        HWND hQuick = dialog.m_pageQuickScan.m_hWnd;
        HTREEITEM item = dialog.m_sheet.FindPageItem(&dialog.m_pageQuickScan);
        ::SendMessageA(dialog.m_sheet.m_tree.m_hWnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        ::SendMessageA(::GetDlgItem(hQuick, IDC_QUICK_FOLDER), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
        ::SendMessageA(::GetDlgItem(hQuick, IDC_QUICK_ACTION), CB_SETCURSEL, 2, 0);
        LARGE_INTEGER start = Now();
        ::PostMessageA(::GetDlgItem(hQuick, IDC_QUICK_SCAN_FOLDER), BM_CLICK, 0, 0);
        bool completed = gui::WaitUntil([&] {
            char title[64] = "";
            ::GetWindowTextA(dialog.m_pageProgress.m_hWnd, title, sizeof title);
            return std::string(title) == "Completed" && !dialog.m_pageProgress.m_pWorker;
        }, gui::kModalLimitMs - 2000);
        if (completed) seconds = Seconds(start);
        nCounted = dialog.m_pageProgress.m_nFiles;
        ::PostMessageA(hDialog, WM_CLOSE, 0, 0);
    });
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const int nFiles = argc > 1 ? std::atoi(argv[1]) : 4000;
    const int nRuns = argc > 2 ? std::atoi(argv[2]) : 3;
    if (nFiles <= 0 || nRuns <= 0) {
        std::fprintf(stderr, "usage: quickscan_speed [FILES [RUNS]]\n");
        return 2;
    }
    theApp.m_config.m_bConsole = 1;
    UseConsoleEngineFrom("bin");
    CScratchFolder scratch;
    for (int i = 0; i < nFiles; ++i) scratch.Write("f" + std::to_string(i) + ".txt", "small file");
    if (!theApp.InitialiseZanthor()) {
        std::fprintf(stderr, "quickscan_speed: the engine did not start\n");
        return 1;
    }
    DirectSeconds(scratch.Path());  // the files into the cache, as for the page's runs
    double direct = 1e9, page = 1e9;
    for (int run = 0; run < nRuns; ++run) {
        // Each close of the dialog unloads the engine.
        if (theApp.m_config.m_nConsoleEngineState != ENGINE_READY && !theApp.InitialiseZanthor()) return 1;
        direct = std::min(direct, DirectSeconds(scratch.Path()));
        int nCounted = 0;
        double seconds = PageSeconds(scratch.Path(), nCounted);
        if (seconds < 0 || nCounted != nFiles) {
            std::fprintf(stderr, "quickscan_speed: the scan did not end with every file counted (%d)\n", nCounted);
            theApp.UnloadEngine();
            return 1;
        }
        page = std::min(page, seconds);
    }
    theApp.UnloadEngine();
    std::printf("files:           %d, best of %d runs\n", nFiles, nRuns);
    std::printf("direct scan:     %.0f files/s (%.3f s)\n", nFiles / direct, direct);
    std::printf("progress page:   %.0f files/s (%.3f s)\n", nFiles / page, page);
    std::printf("page / direct:   %.2fx the time\n", page / direct);
    return 0;
}
