// "veltrane-host console": the service in the host's process, the console instance in a
// child of it, the blobs handed over through temporary files that go with the command. The
// dialog is a window of that child: the tests find it by its caption and work it with
// messages that carry no pointers.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>

#include "HostRun.h"
#include "StagedFiles.h"

namespace {

const char kDialogCaption[] = "Zanthor AntiVirus 3.0.5 for Veltrane";
constexpr int kOkButton = 1000;
constexpr int kHelpButton = 1007;
constexpr int kCheckArchives = 1014;  // on the Settings page

bool PluginKeyHasValues() {
    HKEY hKey;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPluginKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
    DWORD nValues = 0, nSubkeys = 0;
    ::RegQueryInfoKeyA(hKey, nullptr, nullptr, nullptr, &nSubkeys, nullptr, nullptr, &nValues, nullptr, nullptr,
                       nullptr, nullptr);
    ::RegCloseKey(hKey);
    return nValues + nSubkeys > 0;
}

// The hand-over files the host makes in the temporary folder.
int HandOverFiles() {
    char szFolder[MAX_PATH];
    ::GetTempPathA(MAX_PATH, szFolder);
    WIN32_FIND_DATAA data;
    HANDLE hFind = ::FindFirstFileA((std::string(szFolder) + "vhc*.tmp").c_str(), &data);
    if (hFind == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do ++n;
    while (::FindNextFileA(hFind, &data));
    ::FindClose(hFind);
    return n;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD limitMs = 20000) {
    for (DWORD start = ::GetTickCount(); ::GetTickCount() - start < limitMs; ::Sleep(50))
        if (condition()) return true;
    return condition();
}

// A window below the dialog, at any depth (the pages are children of the sheet).
HWND Descendant(HWND hDialog, const std::function<bool(HWND)>& match) {
    struct Find {
        const std::function<bool(HWND)>& match;
        HWND hFound = nullptr;
        static BOOL CALLBACK Visit(HWND hWnd, LPARAM lParam) {
            auto* find = reinterpret_cast<Find*>(lParam);
            if (!find->match(hWnd)) return TRUE;
            find->hFound = hWnd;
            return FALSE;
        }
    } find{match};
    ::EnumChildWindows(hDialog, Find::Visit, reinterpret_cast<LPARAM>(&find));
    return find.hFound;
}

HWND ShownControl(HWND hDialog, int nId) {
    return Descendant(hDialog, [nId](HWND h) { return ::GetDlgCtrlID(h) == nId && ::IsWindowVisible(h); });
}

// Selects the navigator's root items in turn until the page with the control shows.
HWND ShowPageWith(HWND hDialog, int nId) {
    HWND hTree = Descendant(hDialog, [](HWND h) {
        char szClass[32];
        return ::GetClassNameA(h, szClass, sizeof szClass) && lstrcmpA(szClass, WC_TREEVIEWA) == 0;
    });
    if (!hTree) return nullptr;
    for (HTREEITEM hItem = TreeView_GetRoot(hTree); hItem; hItem = TreeView_GetNextSibling(hTree, hItem)) {
        TreeView_SelectItem(hTree, hItem);
        HWND hControl = nullptr;
        if (WaitUntil([&] { return (hControl = ShownControl(hDialog, nId)) != nullptr; }, 1000)) return hControl;
    }
    return nullptr;
}

class HostConsole : public ::testing::Test {
protected:
    void SetUp() override { ResetRegistry(); }
    void TearDown() override { ResetRegistry(); }

    static ChildResult Host(const std::string& strArguments) { return RunHost(StageFolder(), strArguments); }
};

TEST_F(HostConsole, OkHasTheServiceApplyAndSaveWhatTheDialogChanged) {
    ChildResult run;
    std::thread host([&run] { run = Host("console"); });
    HWND hDialog = nullptr;
    // Shown once its initialisation has added the pages.
    EXPECT_TRUE(WaitUntil([&] {
        hDialog = ::FindWindowA("#32770", kDialogCaption);
        return hDialog && ::IsWindowVisible(hDialog);
    }));
    if (hDialog) {
        // Wine's help control finds no help file: the dialog goes on at once.
        ::PostMessageA(::GetDlgItem(hDialog, kHelpButton), BM_CLICK, 0, 0);
        HWND hArchives = ShowPageWith(hDialog, kCheckArchives);
        EXPECT_NE(nullptr, hArchives) << "the Settings page with \"Check archives\"";
        if (hArchives) {
            EXPECT_EQ(BST_CHECKED, ::SendMessageA(hArchives, BM_GETCHECK, 0, 0)) << "the service's default";
            ::PostMessageA(hArchives, BM_CLICK, 0, 0);
            EXPECT_TRUE(WaitUntil([&] { return ::SendMessageA(hArchives, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }));
        }
        ::PostMessageA(::GetDlgItem(hDialog, kOkButton), BM_CLICK, 0, 0);
        // Should OK not end it, the close box does, so that the host comes back.
        if (!WaitUntil([&] { return !::IsWindow(hDialog); })) ::PostMessageA(hDialog, WM_CLOSE, 0, 0);
    }
    host.join();
    EXPECT_EQ(0u, run.dwExitCode) << run.strOut << run.strErr;
    const std::regex applied("console: the service applied [0-9]+ bytes: DSA_OK \\(0x00000000\\)");
    EXPECT_TRUE(std::regex_search(run.strOut, applied)) << run.strOut;
    EXPECT_TRUE(HasLogLine(run.strOut, 1, "Configuration has changed")) << run.strOut;
    EXPECT_EQ(0u, PluginDword("ScanArchives")) << "saved by the service";
}

TEST_F(HostConsole, ScreenshotsOfEveryPageThenCancelLeaveTheServiceUnchanged) {
    const int nFilesBefore = HandOverFiles();
    CScratchFolder scratch;
    const std::string folder = scratch.Path() + "pictures";
    ChildResult run = Host("console --screenshots " + Quote(folder));
    EXPECT_EQ(0u, run.dwExitCode) << run.strOut << run.strErr;
    EXPECT_TRUE(HasLine(run.strOut, "console: cancelled; the service's configuration is unchanged")) << run.strOut;
    EXPECT_FALSE(HasLogLine(run.strOut, 1, "Configuration has changed")) << run.strOut;
    EXPECT_FALSE(PluginKeyHasValues()) << "the service saved a configuration";
    EXPECT_EQ(nFilesBefore, HandOverFiles()) << "the hand-over files are removed";

    // One picture per navigator item, Info first; the host announces session logging, so
    // the Logging page is there too.
    const std::regex saved("console: (.*\\\\console-([0-9]{2})-([a-z0-9-]+)\\.png): 0x00000000");
    std::vector<std::string> pages;
    for (const std::string& line : Lines(run.strOut)) {
        std::smatch m;
        if (!std::regex_match(line, m, saved)) continue;
        pages.push_back(m[3]);
        EXPECT_EQ(pages.size(), std::stoul(m[2]));
        std::ifstream png(m[1].str(), std::ios::binary);
        char signature[8] = {};
        png.read(signature, sizeof signature);
        EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), std::string(signature, 8)) << m[1];
    }
    ASSERT_GE(pages.size(), 3u) << run.strOut;
    EXPECT_EQ("info", pages[0]);
    EXPECT_EQ("settings", pages[1]);
    EXPECT_EQ("logging", pages.back());
}

TEST_F(HostConsole, WrongArgumentsExitTwo) {
    for (const char* args : {"console extra", "console --bogus", "console --screenshots", "console-instance"}) {
        ChildResult run = Host(args);
        EXPECT_EQ(2u, run.dwExitCode) << args << ": " << run.strOut << run.strErr;
        EXPECT_FALSE(run.strErr.empty()) << args;
    }
    ChildResult usage = Host("help");
    EXPECT_NE(std::string::npos, usage.strOut.find("veltrane-host console [--screenshots FOLDER]")) << usage.strOut;
    EXPECT_EQ(std::string::npos, usage.strOut.find("console-instance")) << usage.strOut;
}

}  // namespace
