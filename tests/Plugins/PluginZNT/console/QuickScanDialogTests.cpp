// The Quick scan and Progress pages in the configuration dialog, driven from a second thread
// by control ids as a user would: options per user, scans of real folders with the stand-in
// engine and the test bases or with the probe engine, deletion, the report, and closing the
// dialog while a scan runs.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "ConsoleEngineFolder.h"
#include "GuiDriver.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/console/PluginConfigDlg.h"
#include "Plugins/PluginZNT/console/QuickScanPage.h"
#include "Plugins/PluginZNT/console/ScanReport.h"
#include "Plugins/PluginZNT/engine/EngineTable.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "QuickScanTestSupport.h"
#include "common/Registry.h"
#include "framework/UniqueHandle.h"
#include "tests/platform/engine/TestFiles.h"

namespace {

struct Row {
    std::string status;
    std::string additional;
    std::string action;
    bool operator==(const Row& o) const { return status == o.status && additional == o.additional && action == o.action; }
};

std::string Text(HWND hWnd) {
    char text[1024] = "";
    ::GetWindowTextA(hWnd, text, sizeof text);
    return text;
}

// What the driver does and reads, from its own thread.
struct Driver {
    explicit Driver(CPluginConfigDlg& d) : dialog(d) {}
    HWND Quick(int id) const { return dialog.m_pageQuickScan.GetDlgItem(id); }
    HWND Progress(int id) const { return dialog.m_pageProgress.GetDlgItem(id); }
    void ShowQuickScan() const {
        HTREEITEM item = dialog.m_sheet.FindPageItem(&dialog.m_pageQuickScan);
        ::PostMessageA(dialog.m_sheet.m_tree.m_hWnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        EXPECT_TRUE(gui::WaitUntil([&] { return dialog.m_sheet.GetActivePage() == &dialog.m_pageQuickScan; }));
        // Returns once the dialog's thread has done the switch, the page's exchange included.
        ::SendMessageA(dialog.m_hWnd, WM_NULL, 0, 0);
    }
    void SetText(int id, const std::string& text) const {
        ::SendMessageA(Quick(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    void Select(int id, int index) const { ::SendMessageA(Quick(id), CB_SETCURSEL, WPARAM(index), 0); }
    int Selected(int id) const { return int(::SendMessageA(Quick(id), CB_GETCURSEL, 0, 0)); }
    bool Checked(int id) const { return ::SendMessageA(Quick(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    void Click(HWND hButton) const { ::PostMessageA(hButton, BM_CLICK, 0, 0); }
    bool Finished() const {
        return Text(dialog.m_pageProgress.m_hWnd) == "Completed" && ::IsWindowEnabled(Quick(IDC_QUICK_SCAN_FOLDER));
    }
    // A scan of the folder or file from its Scan button, to its end.
    bool Scan(const std::string& target, bool bFile, int nAction) const {
        ShowQuickScan();
        SetText(bFile ? IDC_QUICK_FILE : IDC_QUICK_FOLDER, target);
        Select(IDC_QUICK_ACTION, nAction);
        // Only this scan's end titles the page "Completed" again.
        if (dialog.m_pageProgress.m_hWnd) ::SendMessageA(dialog.m_pageProgress.m_hWnd, WM_SETTEXT, 0, LPARAM(""));
        Click(Quick(bFile ? IDC_QUICK_SCAN_FILE : IDC_QUICK_SCAN_FOLDER));
        return gui::WaitUntil([&] { return Finished(); }, 20000);
    }
    std::string Counter(int id) const { return Text(Progress(id)); }
    std::map<std::string, Row> Rows() const {
        std::map<std::string, Row> rows;
        const CListCtrl& list = dialog.m_pageProgress.m_listResults;
        for (int i = 0; i < list.GetItemCount(); ++i)
            rows[list.GetItemText(i, 0).ToStdString()] = {list.GetItemText(i, 1).ToStdString(),
                                                         list.GetItemText(i, 2).ToStdString(),
                                                         list.GetItemText(i, 3).ToStdString()};
        return rows;
    }
    // Save Report, and the path typed into the save dialog's name field.
    void SaveReport(const std::string& path) const {
        Click(Progress(IDC_PROGRESS_SAVE_REPORT));
        HWND hSave = gui::WaitForWindow("#32770", "Save As");
        ASSERT_NE(nullptr, hSave);
        gui::ChooseFile(hSave, path.c_str());
        EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hSave); }));
    }

    // The message box of the display name: the dialog's own caption is that name as well.
    HWND WaitForMessageBox() const {
        HWND hBox = nullptr;
        gui::WaitUntil([&] {
            for (HWND h = nullptr; (h = ::FindWindowExA(nullptr, h, "#32770", kDisplayName)) != nullptr;)
                if (h != dialog.m_hWnd) hBox = h;
            return hBox != nullptr;
        });
        return hBox;
    }

    CPluginConfigDlg& dialog;
};

// The counters the page shows, by their value controls.
struct Counts {
    int clean, suspicious, infected, notScanned, errors, accessDenied, corrupted, cleaned, deleted, ignored,
        passwordProtected, folders, files;
};

void ExpectCounts(const Driver& d, const Counts& c) {
    const std::pair<int, int> shown[] = {
        {IDC_COUNT_CLEAN, c.clean},          {IDC_COUNT_SUSPICIOUS, c.suspicious},
        {IDC_COUNT_INFECTED, c.infected},    {IDC_COUNT_NOT_SCANNED, c.notScanned},
        {IDC_COUNT_ERRORS, c.errors},        {IDC_COUNT_ACCESS_DENIED, c.accessDenied},
        {IDC_COUNT_CORRUPTED, c.corrupted},  {IDC_COUNT_CLEANED, c.cleaned},
        {IDC_COUNT_DELETED, c.deleted},      {IDC_COUNT_IGNORED, c.ignored},
        {IDC_COUNT_PASSWORD_PROTECTED, c.passwordProtected}, {IDC_COUNT_FOLDERS, c.folders},
        {IDC_COUNT_FILES, c.files}};
    for (const auto& [id, value] : shown) EXPECT_EQ(std::to_string(value), d.Counter(id)) << "counter " << id;
}

// Empties the trash: its files and what it knows of them.
void EmptyTrash(const std::string& trash) {
    for (const char* part : {"\\files\\", "\\info\\"})
        for (const std::string& name : EntriesOf(trash + part)) ::DeleteFileA((trash + part + name).c_str());
}

DWORD StoredOption(const char* pszValue) { return RegReadDWORD(HKEY_CURRENT_USER, kQuickScanKey, pszValue, 0xDEAD); }

class QuickScanDialogTest : public QuickScanTest {
protected:
    void SetUp() override {
        QuickScanTest::SetUp();
        RegDeleteKeyTree(HKEY_CURRENT_USER, kQuickScanKey);
        UseEngineFrom("bin");
    }
    void TearDown() override {
        RegDeleteKeyTree(HKEY_CURRENT_USER, kQuickScanKey);
        QuickScanTest::TearDown();
    }
    // The folder that the console received from the service.
    void UseEngineFrom(const char* pszFolder) { UseConsoleEngineFrom(pszFolder); }
    CScratchFolder scratch;
};

TEST_F(QuickScanDialogTest, UserWithoutOptionsGetsTheDefaultsAndOkStoresTheChangedOnes) {
    theApp.m_config.m_nHeuristicLevel = 0x4000;  // the service's, which this page leaves alone
    CPluginConfigDlg dialog;
    Driver d(dialog);
    INT_PTR result = gui::RunModal(dialog, [&](HWND) {
        d.ShowQuickScan();
        for (int id : {IDC_QUICK_ARCHIVES, IDC_QUICK_EMAIL_DATABASES, IDC_QUICK_PACKED, IDC_QUICK_EMAIL_PLAIN,
                       IDC_QUICK_SUB_FOLDERS})
            EXPECT_TRUE(d.Checked(id)) << id;
        EXPECT_FALSE(d.Checked(IDC_QUICK_HEURISTIC));
        EXPECT_FALSE(::IsWindowEnabled(d.Quick(IDC_QUICK_LEVEL)));
        EXPECT_EQ(0, d.Selected(IDC_QUICK_LEVEL));
        EXPECT_EQ("Low (Faster)", Text(d.Quick(IDC_QUICK_LEVEL)));
        EXPECT_EQ("Clean the file / folder", Text(d.Quick(IDC_QUICK_ACTION)));
        EXPECT_EQ("", Text(d.Quick(IDC_QUICK_FOLDER)));
        EXPECT_EQ("", Text(d.Quick(IDC_QUICK_FILE)));
        EXPECT_FALSE(::IsWindowVisible(d.Quick(IDC_QUICK_UNAVAILABLE)));

        d.Click(d.Quick(IDC_QUICK_HEURISTIC));
        EXPECT_TRUE(gui::WaitUntil([&] { return ::IsWindowEnabled(d.Quick(IDC_QUICK_LEVEL)) != FALSE; }));
        d.Select(IDC_QUICK_LEVEL, 2);
        d.Select(IDC_QUICK_ACTION, 1);
        d.Click(d.Quick(IDC_QUICK_PACKED));
        EXPECT_TRUE(gui::WaitUntil([&] { return !d.Checked(IDC_QUICK_PACKED); }));
        d.SetText(IDC_QUICK_FOLDER, "C:\\data");
        d.SetText(IDC_QUICK_FILE, "C:\\data\\one.exe");
        d.Click(::GetDlgItem(dialog.m_hWnd, IDC_CONFIG_OK));
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(0x8000u, StoredOption("FileScan Heuristic Level"));
    EXPECT_EQ(1u, StoredOption("FileScan Use Heuristics"));
    EXPECT_EQ(0u, StoredOption("FileScan Packed Files"));
    EXPECT_EQ(1u, StoredOption("FileScan Archive Files"));
    EXPECT_EQ(1u, StoredOption("FileScan Mail Database"));
    EXPECT_EQ(1u, StoredOption("FileScan Plain Email"));
    EXPECT_EQ(1u, StoredOption("FileScanSubFolders"));
    EXPECT_EQ(1u, StoredOption("FileScanAction"));
    EXPECT_STREQ("C:\\data", RegReadString(HKEY_CURRENT_USER, kQuickScanKey, "FileScanFolder", "?"));
    EXPECT_STREQ("C:\\data\\one.exe", RegReadString(HKEY_CURRENT_USER, kQuickScanKey, "FileScanFile", "?"));
    EXPECT_EQ(0x4000, theApp.m_config.m_nHeuristicLevel);
}

TEST_F(QuickScanDialogTest, StoredLevelSelectsItsEntryAndOkWritesTheEntrysLevel) {
    const struct {
        DWORD stored;
        int entry;
        DWORD written;
    } cases[] = {{0x4000, 1, 0x4000}, {0x8000, 2, 0x8000}, {0x2000, 0, 0x2000}, {0x1000, 0, 0x2000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        RegWriteDWORD(HKEY_CURRENT_USER, kQuickScanKey, "FileScan Heuristic Level", c.stored);
        RegWriteDWORD(HKEY_CURRENT_USER, kQuickScanKey, "FileScan Use Heuristics", 1);
        CPluginConfigDlg dialog;
        Driver d(dialog);
        gui::RunModal(dialog, [&](HWND) {
            d.ShowQuickScan();
            EXPECT_EQ(c.entry, d.Selected(IDC_QUICK_LEVEL));
            EXPECT_TRUE(::IsWindowEnabled(d.Quick(IDC_QUICK_LEVEL)));
            d.Click(::GetDlgItem(dialog.m_hWnd, IDC_CONFIG_OK));
        });
        EXPECT_EQ(c.written, StoredOption("FileScan Heuristic Level"));
    }
}

TEST_F(QuickScanDialogTest, EmptyPathAsksForAFolderOrAFileAndStartsNothing) {
    const struct {
        int button;
        const char* text;
    } cases[] = {{IDC_QUICK_SCAN_FOLDER, "You must select a folder to scan."},
                 {IDC_QUICK_SCAN_FILE, "You must select a file to scan."}};
    CPluginConfigDlg dialog;
    Driver d(dialog);
    gui::RunModal(dialog, [&](HWND) {
        d.ShowQuickScan();
        for (const auto& c : cases) {
            d.Click(d.Quick(c.button));
            HWND hBox = d.WaitForMessageBox();
            ASSERT_NE(nullptr, hBox);
            EXPECT_STREQ(c.text, gui::MessageBoxText(hBox));
            gui::CloseMessageBox(hBox);
            EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hBox); }));
            EXPECT_TRUE(::IsWindowEnabled(d.Quick(c.button)));
        }
        EXPECT_EQ(nullptr, dialog.m_sheet.FindPageItem(&dialog.m_pageProgress));
    });
    EXPECT_EQ(0, g_nEngineRefs);
}

TEST_F(QuickScanDialogTest, EngineThatCannotBeLoadedLeavesNoScanControlAndShowsTheNotice) {
    UseEngineFrom("nowhere");
    CPluginConfigDlg dialog;
    Driver d(dialog);
    gui::RunModal(dialog, [&](HWND) {
        d.ShowQuickScan();
        for (int id : {IDC_QUICK_SCAN_FOLDER, IDC_QUICK_BROWSE_FOLDER, IDC_QUICK_BROWSE_FILE, IDC_QUICK_SCAN_FILE,
                       IDC_QUICK_FOLDER, IDC_QUICK_FILE, IDC_QUICK_SUB_FOLDERS, IDC_QUICK_PACKED,
                       IDC_QUICK_EMAIL_DATABASES, IDC_QUICK_ARCHIVES, IDC_QUICK_EMAIL_PLAIN, IDC_QUICK_HEURISTIC,
                       IDC_QUICK_LEVEL, IDC_QUICK_ACTION})
            EXPECT_FALSE(::IsWindowEnabled(d.Quick(id))) << id;
        EXPECT_TRUE(::IsWindowVisible(d.Quick(IDC_QUICK_UNAVAILABLE)));
    });
}

TEST_F(QuickScanDialogTest, CleanFileGivenDirectlyCountsOneFileInNoFolderAndEndsCompleted) {
    std::string file = scratch.Write("clean.txt", "nothing to find");
    CPluginConfigDlg dialog;
    Driver d(dialog);
    gui::RunModal(dialog, [&](HWND) {
        ASSERT_TRUE(d.Scan(file, true, 2));
        ExpectCounts(d, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1});
        EXPECT_TRUE(d.Rows().empty());
        EXPECT_EQ(scratch.Path(), Text(d.Progress(IDC_PROGRESS_FOLDER)));
        EXPECT_EQ(file, Text(d.Progress(IDC_PROGRESS_FILE)));
        EXPECT_FALSE(::IsWindowEnabled(d.Progress(IDC_PROGRESS_ABORT)));
        EXPECT_TRUE(::IsWindowEnabled(d.Progress(IDC_PROGRESS_SAVE_REPORT)));
        EXPECT_EQ(&dialog.m_pageProgress, dialog.m_sheet.GetActivePage());
        // The Progress page stands under Quick scan, which is expanded.
        HWND hTree = dialog.m_sheet.m_tree.m_hWnd;
        HTREEITEM quick = dialog.m_sheet.FindPageItem(&dialog.m_pageQuickScan);
        EXPECT_EQ(dialog.m_sheet.FindPageItem(&dialog.m_pageProgress),
                  reinterpret_cast<HTREEITEM>(::SendMessageA(hTree, TVM_GETNEXTITEM, TVGN_CHILD, LPARAM(quick))));
        EXPECT_TRUE(::SendMessageA(hTree, TVM_GETITEMSTATE, WPARAM(quick), TVIS_EXPANDED) & TVIS_EXPANDED);
        // A file scan never descends, and entry 2 ignores.
        EXPECT_EQ(0, dialog.m_pageProgress.m_bSubFolders);
        EXPECT_EQ(QUICK_SCAN_IGNORE, dialog.m_pageProgress.m_nAction);
        EXPECT_FALSE(dialog.m_pageProgress.StopScan());
    });
}

TEST_F(QuickScanDialogTest, InfectedFilesUnderEachAction) {
    char trash[MAX_PATH] = "";
    if (!::GetEnvironmentVariableA("XDG_DATA_HOME", trash, sizeof trash))
        GTEST_SKIP() << "XDG_DATA_HOME must point into the test's folder: deletions go to its trash";
    const struct {
        int entry;
        int action;
        Counts counts;
        const char* infectedAction;
    } cases[] = {
        {0, QUICK_SCAN_CLEAN, {1, 0, 2, 0, 0, 0, 0, 1, 0, 2, 0, 1, 3}, "None"},
        {1, QUICK_SCAN_DELETE, {1, 0, 2, 0, 0, 0, 0, 1, 1, 1, 0, 1, 3}, "Deleted"},
        {2, QUICK_SCAN_IGNORE, {1, 0, 2, 0, 0, 0, 0, 1, 0, 2, 0, 1, 3}, "None"},
    };
    std::string bin = std::string("Z:") + trash + "/Trash";
    for (char& ch : bin) ch = ch == '/' ? '\\' : ch;
    EmptyTrash(bin);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        CScratchFolder folder;
        std::string infected = folder.Write("infected.bin", "head " + Marker(1) + " tail");
        std::string cured = folder.Write("cured.bin", Marker(2));
        folder.Write("clean.txt", "plain");
        CPluginConfigDlg dialog;
        Driver d(dialog);
        gui::RunModal(dialog, [&](HWND) {
            ASSERT_TRUE(d.Scan(folder.Path(), false, c.entry));
            EXPECT_EQ(c.action, dialog.m_pageProgress.m_nAction);
            ExpectCounts(d, c.counts);
            std::map<std::string, Row> expected = {{infected, {"Infected", "Test.Kind.01", c.infectedAction}},
                                                   {cured, {"Cleaned", "Test.Kind.02", "Cleaned"}}};
            EXPECT_EQ(expected, d.Rows());
        });
        bool deleted = c.action == QUICK_SCAN_DELETE;
        EXPECT_EQ(!deleted, ::GetFileAttributesA(infected.c_str()) != INVALID_FILE_ATTRIBUTES);
        // The recycle bin: Wine's trash under XDG_DATA_HOME.
        std::vector<std::string> binned = EntriesOf(bin + "\\files");
        EXPECT_EQ(deleted ? std::vector<std::string>{"infected.bin"} : std::vector<std::string>{}, binned);
        if (deleted) {
            EXPECT_EQ("head " + Marker(1) + " tail", ReadTextFile(bin + "\\files\\infected.bin"));
        }
        EmptyTrash(bin);
    }
}

TEST_F(QuickScanDialogTest, EveryOtherResultKindCountsAndShowsItsRow) {
    std::map<std::string, Row> expected;
    std::string held = scratch.Write("held.txt", "data");
    expected[held] = {"Access Denied", "", "None"};
    const struct {
        int kind;
        Row row;
    } findings[] = {{3, {"Suspicious", "Test.Kind.03", "None"}}, {5, {"Corrupted", "", "None"}},
                    {6, {"Access Denied", "", "None"}},          {8, {"Unknown Failure", "", "None"}},
                    {10, {"Password Protected", "", "None"}}};
    for (const auto& f : findings) expected[scratch.Write("kind" + std::to_string(f.kind), Marker(f.kind))] = f.row;
    for (int kind : {4, 7, 9}) scratch.Write("kind" + std::to_string(kind), Marker(kind));  // no rows
    scratch.Write("clean.txt", "plain");
    HANDLE hHeld = ::CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    CPluginConfigDlg dialog;
    Driver d(dialog);
    gui::RunModal(dialog, [&](HWND) {
        ASSERT_TRUE(d.Scan(scratch.Path(), false, 1));
        ExpectCounts(d, {1, 1, 0, 3, 1, 2, 1, 0, 0, 10, 1, 1, 10});
        EXPECT_EQ(expected, d.Rows());
    });
    ::CloseHandle(hHeld);
}

// The probe engine: the arguments the options give, a deletion that fails and an engine error.
TEST_F(QuickScanDialogTest, OptionsReachTheEngineAndFailuresEndAsIgnoredRows) {
    UseEngineFrom("probe");
    std::string file = scratch.Write("held.bin", "data");
    // Held without sharing: the probe reads nothing, but the shell cannot move it.
    HANDLE hHeld = ::CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ProbeScan infected = CProbe::Completing(SCAN_INFECTED, "Probe.Threat");
    probe.SetScan(&infected);
    RegWriteDWORD(HKEY_CURRENT_USER, kQuickScanKey, "FileScan Use Heuristics", 1);
    RegWriteDWORD(HKEY_CURRENT_USER, kQuickScanKey, "FileScan Heuristic Level", 0x8000);
    RegWriteDWORD(HKEY_CURRENT_USER, kQuickScanKey, "FileScan Packed Files", 0);
    CPluginConfigDlg dialog;
    Driver d(dialog);
    gui::RunModal(dialog, [&](HWND) {
        ASSERT_TRUE(d.Scan(scratch.Path(), false, 1));
        ProbeCall call = probe.Last("zntef05");
        EXPECT_EQ(file, call.szText);
        EXPECT_EQ(0x8062u, call.args[2]);  // archives, mail databases, plain mail, high level
        EXPECT_EQ(1u, call.args[3]);       // delete: no cure
        ExpectCounts(d, {0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1});
        EXPECT_EQ((std::map<std::string, Row>{{file, {"Infected", "Probe.Threat", "None"}}}), d.Rows());

        // The next scan starts from nothing; the engine's error is an error row.
        probe.SetReturn("zntef05", E_FAIL);
        ASSERT_TRUE(d.Scan(file, true, 0));
        EXPECT_EQ(4u, probe.Last("zntef05").args[3]);  // clean: the engine cures
        ExpectCounts(d, {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1});
        EXPECT_EQ((std::map<std::string, Row>{{file, {"Unknown Failure", "", "None"}}}), d.Rows());
    });
    ::CloseHandle(hHeld);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(file.c_str()));
}

class QuickScanAbortTest : public QuickScanDialogTest {
protected:
    void SetUp() override {
        QuickScanDialogTest::SetUp();
        UseEngineFrom("probe");
        ProbeScan slow = CProbe::Completing(SCAN_CLEAN, "");
        slow.dwDelayMs = 15000;
        probe.SetScan(&slow);
        scratch.Write("a.txt", "data");
        scratch.Write("b.txt", "data");
    }
    // Starts a folder scan and returns once the engine has a file in hand.
    bool StartSlowScan(const Driver& d) {
        d.ShowQuickScan();
        d.SetText(IDC_QUICK_FOLDER, scratch.Path());
        d.Click(d.Quick(IDC_QUICK_SCAN_FOLDER));
        return gui::WaitUntil([&] {
            CFileScanThread* worker = d.dialog.m_pageProgress.m_pWorker;
            return worker && worker->m_hRequest != 0;
        });
    }
};

TEST_F(QuickScanAbortTest, AbortEndsTheScanAndTheReportSaysAborted) {
    std::string report = scratch.File("report.txt");
    CPluginConfigDlg dialog;
    Driver d(dialog);
    std::string expected;
    gui::RunModal(dialog, [&](HWND) {
        ASSERT_TRUE(StartSlowScan(d));
        EXPECT_EQ("Progress...", Text(dialog.m_pageProgress.m_hWnd));
        d.Click(d.Progress(IDC_PROGRESS_ABORT));
        ASSERT_TRUE(gui::WaitUntil([&] { return d.Finished(); }));
        EXPECT_EQ(1, dialog.m_pageProgress.m_bAborted);
        EXPECT_FALSE(::IsWindowEnabled(d.Progress(IDC_PROGRESS_ABORT)));
        // The file in hand ends cancelled; the other one is never scanned.
        ExpectCounts(d, {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1});
        EXPECT_EQ(1, probe.Last("zntef05").nCount);
        d.SaveReport(report);
        // The page's figures and times, in the report's text.
        ScanReportData figures;
        figures.strScanPath = scratch.Path().c_str();
        figures.timeStarted = dialog.m_pageProgress.m_timeStarted;
        figures.timeEnded = dialog.m_pageProgress.m_timeEnded;
        figures.bAborted = true;
        figures.nFiles = 1;
        figures.nFolders = 1;
        figures.nIgnored = 1;
        figures.nNotScanned = 1;
        expected = FormatScanReport(figures).ToStdString();
        EXPECT_EQ(COleDateTime::valid, figures.timeEnded.GetStatus());
        EXPECT_GE(figures.timeEnded.m_dt, figures.timeStarted.m_dt);
    });
    std::string crlf;
    for (char ch : expected) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    EXPECT_EQ(crlf, ReadTextFile(report));
}

TEST_F(QuickScanAbortTest, ClosingTheDialogDuringAScanCancelsWaitsThenUnloads) {
    const struct {
        const char* how;
        bool ok;
    } cases[] = {{"close box", false}, {"OK", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        probe.Reset();
        ProbeScan slow = CProbe::Completing(SCAN_CLEAN, "");
        slow.dwDelayMs = 15000;
        probe.SetScan(&slow);
        CPluginConfigDlg dialog;
        Driver d(dialog);
        INT_PTR result = gui::RunModal(dialog, [&](HWND hDialog) {
            ASSERT_TRUE(StartSlowScan(d));
            if (c.ok)
                d.Click(::GetDlgItem(hDialog, IDC_CONFIG_OK));
            else
                ::PostMessageA(hDialog, WM_CLOSE, 0, 0);
            EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hDialog); }, 10000));
        });
        EXPECT_EQ(c.ok ? IDOK : IDCANCEL, result);
        EXPECT_EQ(nullptr, dialog.m_pageProgress.m_pWorker);
        ProbeCall cancel = probe.Last("zntef32");
        ProbeCall deinitialise = probe.Last("zntef03");
        EXPECT_EQ(kProbeRequestHandle, cancel.args[0]);
        EXPECT_LT(cancel.nOrder, deinitialise.nOrder);
        EXPECT_EQ(1, probe.Last("zntef05").nCount);
        EXPECT_EQ(0, g_nEngineRefs);
        EXPECT_EQ(ENGINE_NONE, theApp.m_config.m_nConsoleEngineState);
        MSG msg;
        EXPECT_FALSE(::PeekMessageA(&msg, nullptr, WM_SCAN_PROGRESS, WM_SCAN_PROGRESS, PM_NOREMOVE));
    }
}

// OK ends a running scan before the pages are applied; when Updates then refuses, the
// dialog stays open and the page shows the scan as over, so another can start.
TEST_F(QuickScanAbortTest, OkRefusedByUpdatesLeavesTheScanOverAndTheQuickScanUsable) {
    theApp.m_config.m_proxy.m_block.bUse = 1;
    theApp.m_config.m_proxy.m_block.bAutoDetect = 0;
    theApp.m_config.m_proxy.SetAddress("");
    CPluginConfigDlg dialog;
    Driver d(dialog);
    INT_PTR result = gui::RunModal(dialog, [&](HWND hDialog) {
        ASSERT_TRUE(StartSlowScan(d));
        d.Click(::GetDlgItem(hDialog, IDC_CONFIG_OK));
        HWND hBox = nullptr;
        gui::WaitUntil([&] {
            hBox = gui::ActiveWindowOf(hDialog);
            return hBox && hBox != hDialog;
        });
        ASSERT_NE(hDialog, hBox);
        EXPECT_EQ("Server address cannot be empty", gui::MessageBoxText(hBox));
        d.Click(::GetDlgItem(hBox, IDOK));
        ASSERT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hBox); }));
        EXPECT_TRUE(::IsWindow(hDialog));
        EXPECT_TRUE(gui::WaitUntil([&] { return d.Finished(); })) << "Completed, with the Scan buttons enabled";
        EXPECT_FALSE(::IsWindowEnabled(d.Progress(IDC_PROGRESS_ABORT)));
        EXPECT_TRUE(::IsWindowEnabled(d.Progress(IDC_PROGRESS_SAVE_REPORT)));
        EXPECT_EQ(1, dialog.m_pageProgress.m_bAborted);
        EXPECT_EQ(nullptr, dialog.m_pageProgress.m_pWorker);
        EXPECT_EQ(ENGINE_NONE, theApp.m_config.m_nConsoleEngineState);
        ::PostMessageA(hDialog, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(IDCANCEL, result);
}

// A posted click on the Scan button while a scan runs (the button is disabled, but a message
// can still come) changes nothing: the same worker goes on with the same action.
TEST_F(QuickScanAbortTest, ScanThatRunsRefusesToStartAnother) {
    CPluginConfigDlg dialog;
    Driver d(dialog);
    gui::RunModal(dialog, [&](HWND) {
        ASSERT_TRUE(StartSlowScan(d));
        CFileScanThread* first = dialog.m_pageProgress.m_pWorker;
        d.Select(IDC_QUICK_ACTION, 1);
        for (int button : {IDC_QUICK_SCAN_FOLDER, IDC_QUICK_SCAN_FILE})
            ::PostMessageA(dialog.m_pageQuickScan.m_hWnd, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                           reinterpret_cast<LPARAM>(d.Quick(button)));
        EXPECT_FALSE(gui::WaitUntil([&] { return dialog.m_pageProgress.m_pWorker != first; }, 500));
        EXPECT_EQ(QUICK_SCAN_CLEAN, dialog.m_pageProgress.m_nAction);
        d.Click(d.Progress(IDC_PROGRESS_ABORT));
        ASSERT_TRUE(gui::WaitUntil([&] { return d.Finished(); }));
        ExpectCounts(d, {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1});
        EXPECT_EQ(1, probe.Last("zntef05").nCount);
    });
}

// A report that cannot be written says so, with the path and the system's reason, and the
// page stays as it was.
TEST_F(QuickScanDialogTest, ReportThatCannotBeSavedIsShownAsNotSaved) {
    std::string file = scratch.Write("clean.txt", "nothing to find");
    std::string report = scratch.Write("report.txt", "old report");
    // Held without sharing its deletion: the new report cannot be renamed over it.
    HANDLE hHeld = ::CreateFileA(report.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    CPluginConfigDlg dialog;
    Driver d(dialog);
    gui::RunModal(dialog, [&](HWND hDialog) {
        ASSERT_TRUE(d.Scan(file, true, 2));
        d.Click(d.Progress(IDC_PROGRESS_SAVE_REPORT));
        HWND hSave = gui::WaitForWindow("#32770", "Save As");
        ASSERT_NE(nullptr, hSave);
        gui::ChooseFile(hSave, report.c_str());
        // The save dialog asks before it replaces the file.
        HWND hAsk = nullptr;
        ASSERT_TRUE(gui::WaitUntil([&] {
            hAsk = gui::ActiveWindowOf(hDialog);
            return hAsk && hAsk != hSave && hAsk != hDialog && ::GetDlgItem(hAsk, IDYES);
        }));
        d.Click(::GetDlgItem(hAsk, IDYES));
        HWND hBox = d.WaitForMessageBox();
        ASSERT_NE(nullptr, hBox);
        std::string text = gui::MessageBoxText(hBox).ToStdString();
        EXPECT_NE(std::string::npos, text.find("The report could not be saved to " + report + ".")) << text;
        EXPECT_GT(text.size(), ("The report could not be saved to " + report + ".").size() + 2) << "the reason";
        gui::CloseMessageBox(hBox);
        EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hBox); }));
        EXPECT_EQ("Completed", Text(dialog.m_pageProgress.m_hWnd));
        EXPECT_TRUE(::IsWindowEnabled(d.Progress(IDC_PROGRESS_SAVE_REPORT)));
        ExpectCounts(d, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1});
    });
    ::CloseHandle(hHeld);
    EXPECT_EQ("old report", ReadTextFile(report));
}

// A folder of a few thousand small files: the page keeps up with the worker and the user.
class QuickScanFloodTest : public QuickScanDialogTest {
protected:
    static constexpr int kFiles = 4000;
    void SetUp() override {
        QuickScanDialogTest::SetUp();
        for (int i = 0; i < kFiles; ++i) scratch.Write("f" + std::to_string(i) + ".txt", "small");
    }
    // Starts the folder scan and returns once the page has handled some of its files.
    bool StartFloodScan(const Driver& d, int nAction) {
        d.ShowQuickScan();
        d.SetText(IDC_QUICK_FOLDER, scratch.Path());
        d.Select(IDC_QUICK_ACTION, nAction);
        d.Click(d.Quick(IDC_QUICK_SCAN_FOLDER));
        return gui::WaitUntil([&] { return d.dialog.m_pageProgress.m_nFiles >= 200; });
    }
};

TEST_F(QuickScanFloodTest, EveryFileIsCountedAndTheScanEndsCompleted) {
    CPluginConfigDlg dialog;
    Driver d(dialog);
    gui::RunModal(dialog, [&](HWND) {
        ASSERT_TRUE(d.Scan(scratch.Path(), false, 2));
        ExpectCounts(d, {kFiles, 0, 0, 0, 0, 0, 0, 0, 0, kFiles, 0, 1, kFiles});
        EXPECT_EQ(0, dialog.m_pageProgress.m_bAborted);
        EXPECT_EQ(100, dialog.m_pageProgress.m_progress.GetPos());
    });
}

TEST_F(QuickScanFloodTest, SpaceOnAbortStopsTheScanAtOnce) {
    CPluginConfigDlg dialog;
    Driver d(dialog);
    gui::RunModal(dialog, [&](HWND) {
        ASSERT_TRUE(StartFloodScan(d, 2));
        gui::FocusControl(d.Progress(IDC_PROGRESS_ABORT));
        EXPECT_TRUE(gui::PressKeys({}, VK_SPACE, [&] { return d.Finished(); }, 2000));
        ASSERT_TRUE(gui::WaitUntil([&] { return d.Finished(); }, 20000));
        EXPECT_EQ(1, dialog.m_pageProgress.m_bAborted);
        EXPECT_LT(dialog.m_pageProgress.m_nFiles, kFiles);
        // The files the worker took are all counted: clean, or the one in hand cancelled.
        const int files = dialog.m_pageProgress.m_nFiles;
        EXPECT_EQ(std::to_string(files), d.Counter(IDC_COUNT_FILES));
        EXPECT_EQ(files, dialog.m_pageProgress.m_nClean + dialog.m_pageProgress.m_nNotScanned);
        EXPECT_LE(dialog.m_pageProgress.m_nNotScanned, 1);
    });
}

// Every file infected, the action Delete: the dialog closed during the scan still deletes
// every file the engine had found, and counts it.
TEST_F(QuickScanFloodTest, ClosingDuringTheScanStillDeletesEveryFindingMade) {
    char trash[MAX_PATH] = "";
    if (!::GetEnvironmentVariableA("XDG_DATA_HOME", trash, sizeof trash))
        GTEST_SKIP() << "XDG_DATA_HOME must point into the test's folder: deletions go to its trash";
    std::string bin = std::string("Z:") + trash + "/Trash";
    for (char& ch : bin) ch = ch == '/' ? '\\' : ch;
    UseEngineFrom("probe");
    ProbeScan infected = CProbe::Completing(SCAN_INFECTED, "Probe.Threat");
    probe.SetScan(&infected);
    CPluginConfigDlg dialog;
    Driver d(dialog);
    INT_PTR result = gui::RunModal(dialog, [&](HWND hDialog) {
        ASSERT_TRUE(StartFloodScan(d, 1));
        ::PostMessageA(hDialog, WM_CLOSE, 0, 0);
        EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hDialog); }, 10000));
    });
    EXPECT_EQ(IDCANCEL, result);
    int scanned = probe.Last("zntef05").nCount;
    int left = int(EntriesOf(scratch.Path()).size());
    EXPECT_LT(scanned, kFiles) << "the close came during the scan";
    EXPECT_EQ(kFiles - scanned, left);
    EXPECT_EQ(scanned, dialog.m_pageProgress.m_nDeleted);
    EXPECT_EQ(scanned, dialog.m_pageProgress.m_nInfected);
    // The file in hand may have been taken and cancelled before it reached the engine.
    EXPECT_EQ(scanned, dialog.m_pageProgress.m_nFiles - dialog.m_pageProgress.m_nNotScanned);
    EXPECT_LE(dialog.m_pageProgress.m_nNotScanned, 1);
    EmptyTrash(bin);
}

// The engine's read of a file never returns (a device, a pipe whose writer stays): the close
// box, OK and Cancel still end the dialog within a few seconds, OK still applies the pages,
// and the engine is not unloaded under the live worker.
TEST_F(QuickScanDialogTest, EngineCallThatNeverReturnsDoesNotHoldTheDialog) {
    const std::string eventName = "znt-test-block-" + std::to_string(::GetCurrentProcessId());
    CUniqueHandle hRelease(::CreateEventA(nullptr, TRUE, FALSE, eventName.c_str()));
    ::SetEnvironmentVariableA("ZNTE_TEST_BLOCK_FILE", "block.txt");
    ::SetEnvironmentVariableA("ZNTE_TEST_BLOCK_EVENT", eventName.c_str());
    scratch.Write("block.txt", "data");
    enum How { kCloseBox, kOk, kCancel };
    std::vector<HANDLE> workers;
    for (How how : {kCloseBox, kOk, kCancel}) {
        SCOPED_TRACE(how);
        RegDeleteKeyTree(HKEY_CURRENT_USER, kQuickScanKey);
        CPluginConfigDlg dialog;
        Driver d(dialog);
        DWORD elapsed = 0;
        INT_PTR result = gui::RunModal(dialog, [&](HWND hDialog) {
            d.ShowQuickScan();
            d.SetText(IDC_QUICK_FOLDER, scratch.Path());
            d.Click(d.Quick(IDC_QUICK_SCAN_FOLDER));
            ASSERT_TRUE(gui::WaitUntil([&] {
                CFileScanThread* worker = dialog.m_pageProgress.m_pWorker;
                return worker && worker->m_hRequest != 0;
            }));
            workers.push_back(dialog.m_pageProgress.m_pWorker->m_hThread);
            DWORD start = ::GetTickCount();
            if (how == kCloseBox)
                ::PostMessageA(hDialog, WM_CLOSE, 0, 0);
            else
                d.Click(::GetDlgItem(hDialog, how == kOk ? IDC_CONFIG_OK : IDC_CONFIG_CANCEL));
            EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hDialog); }, 15000));
            elapsed = ::GetTickCount() - start;
        });
        EXPECT_EQ(how == kOk ? IDOK : IDCANCEL, result);
        EXPECT_LT(elapsed, kEndScanWaitMs + 2000);
        EXPECT_EQ(nullptr, dialog.m_pageProgress.m_pWorker);
        EXPECT_EQ(ENGINE_READY, theApp.m_config.m_nConsoleEngineState);
        if (how == kOk) {
            EXPECT_STREQ(scratch.Path().c_str(), RegReadString(HKEY_CURRENT_USER, kQuickScanKey, "FileScanFolder", "?"))
                << "OK applied the pages";
        }
        EXPECT_EQ(WAIT_TIMEOUT, ::WaitForSingleObject(workers.back(), 0)) << "the worker is still in the engine";
    }
    // Released, each worker ends on its own; then the engine can go.
    ::SetEvent(hRelease.Get());
    for (HANDLE hThread : workers) EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hThread, 10000));
    ::SetEnvironmentVariableA("ZNTE_TEST_BLOCK_FILE", nullptr);
    ::SetEnvironmentVariableA("ZNTE_TEST_BLOCK_EVENT", nullptr);
}

// What the page deletes: only a path that still names the file the walk found.
TEST_F(QuickScanDialogTest, FileReplacedAfterItsScanIsNotDeleted) {
    InitialiseFrom("bin");
    std::string infected = scratch.Write("infected.bin", Marker(1));
    CRecordCollector collector;
    CFileScanThread worker(scratch.Path().c_str());
    ASSERT_TRUE(RunWorker(worker, collector));
    CFileFacts facts;
    for (const ScanRecord& r : collector.records)
        if (r.nType == SCAN_EVENT_RESULT && r.strName == infected) facts = r.facts;
    ASSERT_FALSE(facts.strShellPath.empty());
    const struct {
        const char* what;
        bool bFolder;
        std::string content;
    } replacements[] = {{"a folder", true, ""}, {"a file of another size", false, Marker(1) + " and more"}};
    for (const auto& c : replacements) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(::DeleteFileA(infected.c_str()) || ::RemoveDirectoryA(infected.c_str()));
        if (c.bFolder)
            ASSERT_TRUE(::CreateDirectoryA(infected.c_str(), nullptr));
        else
            WriteTestFile(infected, c.content);
        EXPECT_FALSE(DeleteScannedFile(facts));
        DWORD attributes = ::GetFileAttributesA(infected.c_str());
        ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
        EXPECT_EQ(c.bFolder, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    }
    ::RemoveDirectoryA(infected.c_str());
}

}  // namespace
