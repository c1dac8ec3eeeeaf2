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
#include "ConfigSheet.h"
#include "GuiDriver.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/console/PluginConfigDlg.h"
#include "Plugins/PluginZNT/console/QuickScanPage.h"
#include "Plugins/PluginZNT/console/ScanReport.h"
#include "Plugins/PluginZNT/engine/EngineTable.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "QuickScanTestSupport.h"
#include "common/Registry.h"
#include "framework/TreeCtrl.h"
#include "framework/UniqueHandle.h"
#include "tests/platform/engine/TestFiles.h"

namespace {

// The comparison lets two whole maps of rows be checked with one EXPECT_EQ, which covers missing
// rows, extra rows and wrong texts together.
struct Row {
    std::string status;
    std::string additional;
    std::string action;
    bool operator==(const Row& o) const { return status == o.status && additional == o.additional && action == o.action; }
};

// The pages by a control of their own; the Progress page has none before the first scan.
HWND QuickPage(HWND hDialog) { return console::PageWith(hDialog, IDC_QUICK_FOLDER); }
HWND ProgressPage(HWND hDialog) { return console::PageWith(hDialog, IDC_PROGRESS_ABORT); }

// Shows the Quick scan page as a click on its navigator item does, and returns once the
// dialog's thread has done the switch, the page's exchange included.
HWND ShowQuickScan(HWND hDialog) {
    HWND hPage = console::ShowPage(hDialog, "Quick scan", IDC_QUICK_FOLDER);
    // The fatal ASSERT macros need a function that returns void, so a missing page is recorded as
    // a failure here and the null handle still goes back to the caller.
    EXPECT_NE(nullptr, hPage);
    ::SendMessageA(hDialog, WM_NULL, 0, 0);
    return hPage;
}

// Neither sign is enough alone: the Scan button is also enabled before a scan starts, and the
// title can still be "Completed" from the scan before.
bool Finished(HWND hDialog) {
    return gui::WindowText(ProgressPage(hDialog)) == "Completed" &&
           gui::IsEnabled(QuickPage(hDialog), IDC_QUICK_SCAN_FOLDER);
}

// A scan of the folder or file from its Scan button, to its end.
bool Scan(HWND hDialog, const std::string& target, bool bFile, int nAction) {
    // A finished scan leaves the Progress page active, so a second scan in the same dialog first
    // has to bring the Quick scan page back.
    HWND hQuick = ShowQuickScan(hDialog);
    gui::SetText(hQuick, bFile ? IDC_QUICK_FILE : IDC_QUICK_FOLDER, target);
    // nAction is the entry's index in the list: 0 cleans, 1 deletes and 2 ignores.
    gui::SelectEntry(hQuick, IDC_QUICK_ACTION, nAction);
    // Only this scan's end titles the page "Completed" again.
    if (HWND hProgress = ProgressPage(hDialog)) ::SendMessageA(hProgress, WM_SETTEXT, 0, LPARAM(""));
    gui::Click(hQuick, bFile ? IDC_QUICK_SCAN_FILE : IDC_QUICK_SCAN_FOLDER);
    // Gives false when 20 seconds pass without an end. Callers assert on it, because counters read
    // during a scan would still be changing.
    return gui::WaitUntil([&] { return Finished(hDialog); }, 20000);
}

// The rows of the results list, by the file's path.
std::map<std::string, Row> Rows(HWND hDialog) {
    CListCtrl list(::GetDlgItem(ProgressPage(hDialog), IDC_PROGRESS_RESULTS));
    std::vector<std::string> columns[4];
    for (int i = 0; i < 4; ++i) columns[i] = gui::ColumnTexts(list, i);
    std::map<std::string, Row> rows;
    // The path column sets the number of rows, and at() throws if another column came back
    // shorter. Two rows with the same path would become one, the later replacing the earlier.
    for (size_t row = 0; row < columns[0].size(); ++row)
        rows[columns[0][row]] = {columns[1].at(row), columns[2].at(row), columns[3].at(row)};
    return rows;
}

// Save Report, and the path typed into the save dialog's name field.
void SaveReport(HWND hDialog, const std::string& path) {
    gui::Click(ProgressPage(hDialog), IDC_PROGRESS_SAVE_REPORT);
    HWND hSave = gui::WaitForWindow("#32770", "Save As");
    // A fatal assertion leaves this helper alone; the calling test goes on after it.
    ASSERT_NE(nullptr, hSave);
    gui::ChooseFile(hSave, path.c_str());
    EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hSave); }));
}

// The message box of the display name: the dialog's own caption is that name as well.
HWND WaitForMessageBox(HWND hDialog) { return gui::WaitForOtherBox(hDialog, kDisplayName); }

// The counters the page shows, by their value controls.
struct Counts {
    // Filled by position, so the order of the fields is part of every table below. {1, 0, 2, 0, 0,
    // 0, 0, 1, 0, 2, 0, 1, 3} reads as 1 clean, 2 infected, 1 cleaned, 2 ignored, 1 folder and 3
    // files.
    int clean, suspicious, infected, notScanned, errors, accessDenied, corrupted, cleaned, deleted, ignored,
        passwordProtected, folders, files;
};

void ExpectCounts(HWND hDialog, const Counts& c) {
    // Pairs each control with its field, so a failure names the control id of the counter that is
    // wrong instead of the whole set.
    const std::pair<int, int> shown[] = {
        {IDC_COUNT_CLEAN, c.clean},          {IDC_COUNT_SUSPICIOUS, c.suspicious},
        {IDC_COUNT_INFECTED, c.infected},    {IDC_COUNT_NOT_SCANNED, c.notScanned},
        {IDC_COUNT_ERRORS, c.errors},        {IDC_COUNT_ACCESS_DENIED, c.accessDenied},
        {IDC_COUNT_CORRUPTED, c.corrupted},  {IDC_COUNT_CLEANED, c.cleaned},
        {IDC_COUNT_DELETED, c.deleted},      {IDC_COUNT_IGNORED, c.ignored},
        {IDC_COUNT_PASSWORD_PROTECTED, c.passwordProtected}, {IDC_COUNT_FOLDERS, c.folders},
        {IDC_COUNT_FILES, c.files}};
    HWND hProgress = ProgressPage(hDialog);
    for (const auto& [id, value] : shown)
        EXPECT_EQ(std::to_string(value), gui::Text(hProgress, id)) << "counter " << id;
}

// Empties the trash: its files and what it knows of them.
void EmptyTrash(const std::string& trash) {
    // Both halves have to go together, or an information entry would remain for a file that is no
    // longer there. DeleteFileA removes files only, so a folder in the trash would stay.
    for (const char* part : {"\\files\\", "\\info\\"})
        for (const std::string& name : EntriesOf(trash + part)) ::DeleteFileA((trash + part + name).c_str());
}

// The default 0xDEAD is none of the values the tests expect, so an option that was never written
// cannot pass for a stored 0 or 1.
DWORD StoredOption(const char* pszValue) { return RegReadDWORD(HKEY_CURRENT_USER, kQuickScanKey, pszValue, 0xDEAD); }

// Gives each test a user without stored options, a folder of its own and the engine from "bin". A
// test that needs another engine calls UseEngineFrom again before it opens the dialog.
class QuickScanDialogTest : public QuickScanTest {
protected:
    void SetUp() override {
        QuickScanTest::SetUp();
        // The options live in the current user's registry and outlast a test, so they are removed
        // before as well as after. A run that stopped halfway would otherwise leave its choices as
        // the next test's defaults.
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
    INT_PTR result = gui::RunModal(dialog, [&](HWND hDialog) {
        HWND hQuick = ShowQuickScan(hDialog);
        for (int id : {IDC_QUICK_ARCHIVES, IDC_QUICK_EMAIL_DATABASES, IDC_QUICK_PACKED, IDC_QUICK_EMAIL_PLAIN,
                       IDC_QUICK_SUB_FOLDERS})
            EXPECT_TRUE(gui::IsChecked(hQuick, id)) << id;
        EXPECT_FALSE(gui::IsChecked(hQuick, IDC_QUICK_HEURISTIC));
        EXPECT_FALSE(gui::IsEnabled(hQuick, IDC_QUICK_LEVEL));
        // The level list has its first entry selected even while it is disabled, so switching
        // heuristics on gives a level at once.
        EXPECT_EQ(0, gui::Selection(hQuick, IDC_QUICK_LEVEL));
        EXPECT_EQ("Low (Faster)", gui::Text(hQuick, IDC_QUICK_LEVEL));
        EXPECT_EQ("Clean the file / folder", gui::Text(hQuick, IDC_QUICK_ACTION));
        EXPECT_EQ("", gui::Text(hQuick, IDC_QUICK_FOLDER));
        EXPECT_EQ("", gui::Text(hQuick, IDC_QUICK_FILE));
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(hQuick, IDC_QUICK_UNAVAILABLE)));

        gui::Click(hQuick, IDC_QUICK_HEURISTIC);
        // The list is enabled by the dialog's own thread when it handles the click, so the driver
        // waits for that before it selects an entry.
        EXPECT_TRUE(gui::WaitUntil([&] { return gui::IsEnabled(hQuick, IDC_QUICK_LEVEL); }));
        gui::SelectEntry(hQuick, IDC_QUICK_LEVEL, 2);
        gui::SelectEntry(hQuick, IDC_QUICK_ACTION, 1);
        EXPECT_TRUE(gui::ClickUntilChecked(hQuick, IDC_QUICK_PACKED, false));
        gui::SetText(hQuick, IDC_QUICK_FOLDER, "C:\\data");
        gui::SetText(hQuick, IDC_QUICK_FILE, "C:\\data\\one.exe");
        gui::Click(hDialog, IDC_CONFIG_OK);
    });
    EXPECT_EQ(IDOK, result);
    // The level is stored as a flag value and not as the entry's index: entry 2 gives 0x8000. The
    // action further down is stored as 1 for entry 1.
    EXPECT_EQ(0x8000u, StoredOption("FileScan Heuristic Level"));
    EXPECT_EQ(1u, StoredOption("FileScan Use Heuristics"));
    EXPECT_EQ(0u, StoredOption("FileScan Packed Files"));
    // The three options that nobody touched, and the sub-folders one, are written too, so after OK
    // the registry holds the full set and not just the differences.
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
    // The first three rows come back as they were stored. 0x1000 matches no entry, so the list
    // falls back to entry 0 and OK replaces the stored value with that entry's 0x2000.
    const struct {
        DWORD stored;
        int entry;
        DWORD written;
    } cases[] = {{0x4000, 1, 0x4000}, {0x8000, 2, 0x8000}, {0x2000, 0, 0x2000}, {0x1000, 0, 0x2000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        RegWriteDWORD(HKEY_CURRENT_USER, kQuickScanKey, "FileScan Heuristic Level", c.stored);
        // Heuristics have to be on for the list to be enabled, which is checked along with the
        // selection.
        RegWriteDWORD(HKEY_CURRENT_USER, kQuickScanKey, "FileScan Use Heuristics", 1);
        // A new dialog for each case, created after the registry is written, so that it loads the
        // value of this case.
        CPluginConfigDlg dialog;
        gui::RunModal(dialog, [&](HWND hDialog) {
            HWND hQuick = ShowQuickScan(hDialog);
            EXPECT_EQ(c.entry, gui::Selection(hQuick, IDC_QUICK_LEVEL));
            EXPECT_TRUE(gui::IsEnabled(hQuick, IDC_QUICK_LEVEL));
            gui::Click(hDialog, IDC_CONFIG_OK);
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
    gui::RunModal(dialog, [&](HWND hDialog) {
        HWND hQuick = ShowQuickScan(hDialog);
        for (const auto& c : cases) {
            gui::Click(hQuick, c.button);
            HWND hBox = WaitForMessageBox(hDialog);
            ASSERT_NE(nullptr, hBox);
            EXPECT_STREQ(c.text, gui::MessageBoxText(hBox));
            gui::CloseMessageBox(hBox);
            // The box has to be gone before the next button is clicked, or the next wait could
            // find the old box again.
            EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hBox); }));
            EXPECT_TRUE(gui::IsEnabled(hQuick, c.button));
        }
        // The Progress page would stand under Quick scan.
        CTreeCtrl navigator(console::Navigator(hDialog));
        // The item for the Progress page is added by a scan, so the lack of a child shows that
        // neither click got as far as starting one.
        EXPECT_EQ(nullptr, navigator.GetChildItem(console::FindItem(hDialog, "Quick scan")));
    });
    // Opening the page and being refused twice leaves no reference to the engine behind once the
    // dialog has ended.
    EXPECT_EQ(0, g_nEngineRefs);
}

TEST_F(QuickScanDialogTest, EngineThatCannotBeLoadedLeavesNoScanControlAndShowsTheNotice) {
    UseEngineFrom("nowhere");
    CPluginConfigDlg dialog;
    gui::RunModal(dialog, [&](HWND hDialog) {
        HWND hQuick = ShowQuickScan(hDialog);
        // The paths, the options and the browse buttons are listed along with the two Scan
        // buttons: without an engine nothing on the page can be set, not even for a later scan.
        for (int id : {IDC_QUICK_SCAN_FOLDER, IDC_QUICK_BROWSE_FOLDER, IDC_QUICK_BROWSE_FILE, IDC_QUICK_SCAN_FILE,
                       IDC_QUICK_FOLDER, IDC_QUICK_FILE, IDC_QUICK_SUB_FOLDERS, IDC_QUICK_PACKED,
                       IDC_QUICK_EMAIL_DATABASES, IDC_QUICK_ARCHIVES, IDC_QUICK_EMAIL_PLAIN, IDC_QUICK_HEURISTIC,
                       IDC_QUICK_LEVEL, IDC_QUICK_ACTION})
            EXPECT_FALSE(gui::IsEnabled(hQuick, id)) << id;
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(hQuick, IDC_QUICK_UNAVAILABLE)));
    });
}

TEST_F(QuickScanDialogTest, CleanFileGivenDirectlyCountsOneFileInNoFolderAndEndsCompleted) {
    std::string file = scratch.Write("clean.txt", "nothing to find");
    CPluginConfigDlg dialog;
    gui::RunModal(dialog, [&](HWND hDialog) {
        ASSERT_TRUE(Scan(hDialog, file, true, 2));
        // One clean file, one ignored, no folder, one file. A clean file also counts as ignored:
        // throughout these tables the ignored figure is files less cleaned less deleted, here 1 -
        // 0 - 0.
        ExpectCounts(hDialog, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1});
        EXPECT_TRUE(Rows(hDialog).empty());
        HWND hProgress = ProgressPage(hDialog);
        // The folder field shows the parent of the file, although a file given directly adds
        // nothing to the folder counter.
        EXPECT_EQ(scratch.Path(), gui::Text(hProgress, IDC_PROGRESS_FOLDER));
        EXPECT_EQ(file, gui::Text(hProgress, IDC_PROGRESS_FILE));
        EXPECT_FALSE(gui::IsEnabled(hProgress, IDC_PROGRESS_ABORT));
        EXPECT_TRUE(gui::IsEnabled(hProgress, IDC_PROGRESS_SAVE_REPORT));
        EXPECT_EQ(hProgress, console::ActivePage(hDialog));
        // The Progress page, chosen in the navigator, stands under Quick scan, which is expanded.
        HWND hTree = console::Navigator(hDialog);
        HTREEITEM quick = console::FindItem(hDialog, "Quick scan");
        HTREEITEM progress = console::FindItem(hDialog, "Completed");
        ASSERT_NE(nullptr, progress);
        // The scan itself moved the selection here; the driver had last chosen Quick scan.
        EXPECT_EQ(progress, console::SelectedItem(hDialog));
        EXPECT_EQ(progress,
                  reinterpret_cast<HTREEITEM>(::SendMessageA(hTree, TVM_GETNEXTITEM, TVGN_CHILD, LPARAM(quick))));
        EXPECT_TRUE(::SendMessageA(hTree, TVM_GETITEMSTATE, WPARAM(quick), TVIS_EXPANDED) & TVIS_EXPANDED);
        // A file scan never descends, and entry 2 ignores: options no control shows.
        EXPECT_EQ(0, dialog.m_pageProgress.m_bSubFolders);
        EXPECT_EQ(QUICK_SCAN_IGNORE, dialog.m_pageProgress.m_nAction);
        // With the scan over there is nothing left to stop, and StopScan reports that by returning
        // false.
        EXPECT_FALSE(dialog.m_pageProgress.StopScan());
    });
}

TEST_F(QuickScanDialogTest, InfectedFilesUnderEachAction) {
    char trash[MAX_PATH] = "";
    // The call returns 0 when the variable is not set. The test is skipped then, since its
    // deletions would land in the user's real trash.
    if (!::GetEnvironmentVariableA("XDG_DATA_HOME", trash, sizeof trash))
        GTEST_SKIP() << "XDG_DATA_HOME must point into the test's folder: deletions go to its trash";
    // Three files are scanned each time. The cured one counts as infected and as cleaned, so
    // infected is 2 in all rows. Delete moves one file from ignored to deleted: 3 files less 1
    // cleaned less 1 deleted leaves 1 ignored, the clean text.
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
    // Wine shows the Unix root as drive Z:, so the Unix path only needs that prefix and its
    // slashes turned round to work with the Windows file functions.
    std::string bin = std::string("Z:") + trash + "/Trash";
    for (char& ch : bin) ch = ch == '/' ? '\\' : ch;
    // The whole content of the trash is compared below, so entries left from earlier deletions
    // have to go first.
    EmptyTrash(bin);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // A new folder for each case, because the Delete case removes one of the files and
        // cleaning changes what can be found in another.
        CScratchFolder folder;
        std::string infected = folder.Write("infected.bin", "head " + Marker(1) + " tail");
        std::string cured = folder.Write("cured.bin", Marker(2));
        folder.Write("clean.txt", "plain");
        CPluginConfigDlg dialog;
        gui::RunModal(dialog, [&](HWND hDialog) {
            ASSERT_TRUE(Scan(hDialog, folder.Path(), false, c.entry));
            EXPECT_EQ(c.action, dialog.m_pageProgress.m_nAction);
            ExpectCounts(hDialog, c.counts);
            // The cured file's row is the same under all three actions; the chosen action shows
            // only in the row of the file that could not be cured.
            std::map<std::string, Row> expected = {{infected, {"Infected", "Test.Kind.01", c.infectedAction}},
                                                   {cured, {"Cleaned", "Test.Kind.02", "Cleaned"}}};
            EXPECT_EQ(expected, Rows(hDialog));
        });
        bool deleted = c.action == QUICK_SCAN_DELETE;
        // The file must be gone exactly when the action was Delete.
        EXPECT_EQ(!deleted, ::GetFileAttributesA(infected.c_str()) != INVALID_FILE_ATTRIBUTES);
        // The recycle bin: Wine's trash under XDG_DATA_HOME.
        std::vector<std::string> binned = EntriesOf(bin + "\\files");
        EXPECT_EQ(deleted ? std::vector<std::string>{"infected.bin"} : std::vector<std::string>{}, binned);
        if (deleted) {
            // The content is compared as well, to show that the file was moved whole into the
            // trash and can be restored from there.
            EXPECT_EQ("head " + Marker(1) + " tail", ReadTextFile(bin + "\\files\\infected.bin"));
        }
        // Without this the Ignore case, which expects an empty trash, would find the infected.bin
        // that the Delete case before it put there.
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
    // The path that Write returns is the key, so each expected row stands under the name the
    // results list will show for it.
    for (const auto& f : findings) expected[scratch.Write("kind" + std::to_string(f.kind), Marker(f.kind))] = f.row;
    for (int kind : {4, 7, 9}) scratch.Write("kind" + std::to_string(kind), Marker(kind));  // no rows
    scratch.Write("clean.txt", "plain");
    // A share mode of 0 keeps others from opening the file, which gives a real "Access Denied"
    // beside the one the engine reports for kind 6. The handle has to stay open until the dialog
    // has ended.
    HANDLE hHeld = ::CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    CPluginConfigDlg dialog;
    gui::RunModal(dialog, [&](HWND hDialog) {
        // The action is Delete, yet the deleted counter stays 0 and the rows say "None": a
        // suspicious file is reported and left in place.
        ASSERT_TRUE(Scan(hDialog, scratch.Path(), false, 1));
        // Ten files: the held one, five findings with rows, three kinds without rows and the clean
        // one. Access denied is 2, from the held file and kind 6; not scanned is 3, from kinds 4,
        // 7 and 9. The results 1 + 1 + 3 + 1 + 2 + 1 + 1 add up to the 10 files.
        ExpectCounts(hDialog, {1, 1, 0, 3, 1, 2, 1, 0, 0, 10, 1, 1, 10});
        EXPECT_EQ(expected, Rows(hDialog));
    });
    ::CloseHandle(hHeld);
}

// The probe engine: the arguments the options give, a deletion that fails and an engine error.
TEST_F(QuickScanDialogTest, OptionsReachTheEngineAndFailuresEndAsIgnoredRows) {
    UseEngineFrom("probe");
    std::string file = scratch.Write("held.bin", "data");
    // Held without sharing: the probe reads nothing, but the shell cannot move it.
    HANDLE hHeld = ::CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // The probe reports this result for whatever it is given, so the plain text in the file does
    // not matter.
    ProbeScan infected = CProbe::Completing(SCAN_INFECTED, "Probe.Threat");
    probe.SetScan(&infected);
    RegWriteDWORD(HKEY_CURRENT_USER, kQuickScanKey, "FileScan Use Heuristics", 1);
    RegWriteDWORD(HKEY_CURRENT_USER, kQuickScanKey, "FileScan Heuristic Level", 0x8000);
    // With packed files off the flags checked below are 0x02 + 0x20 + 0x40 + 0x8000 = 0x8062. With
    // them on the sum would be 0x8063.
    RegWriteDWORD(HKEY_CURRENT_USER, kQuickScanKey, "FileScan Packed Files", 0);
    CPluginConfigDlg dialog;
    gui::RunModal(dialog, [&](HWND hDialog) {
        ASSERT_TRUE(Scan(hDialog, scratch.Path(), false, 1));
        ProbeCall call = probe.Last("zntef05");
        EXPECT_EQ(file, call.szText);
        EXPECT_EQ(0x8062u, call.args[2]);  // archives, mail databases, plain mail, high level
        EXPECT_EQ(1u, call.args[3]);       // delete: no cure
        // The deletion fails, so the file counts as infected and ignored while deleted stays 0,
        // and its row says "None" for the action.
        ExpectCounts(hDialog, {0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1});
        EXPECT_EQ((std::map<std::string, Row>{{file, {"Infected", "Probe.Threat", "None"}}}), Rows(hDialog));

        // The next scan starts from nothing; the engine's error is an error row.
        probe.SetReturn("zntef05", E_FAIL);
        // This time the file is given directly and the action is Clean. The infected counter and
        // the old row must be gone, and the folder counter is back to 0.
        ASSERT_TRUE(Scan(hDialog, file, true, 0));
        EXPECT_EQ(4u, probe.Last("zntef05").args[3]);  // clean: the engine cures
        ExpectCounts(hDialog, {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1});
        EXPECT_EQ((std::map<std::string, Row>{{file, {"Unknown Failure", "", "None"}}}), Rows(hDialog));
    });
    ::CloseHandle(hHeld);
    // The file is still in its folder, so the failed deletion did not take it away by some other
    // means.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(file.c_str()));
}

// The scan flags the engine gets: each option its own, and the chosen level only with
// heuristics on; the same values as the service's scans.
TEST_F(QuickScanDialogTest, EachOptionReachesTheEngineAsItsFlag) {
    UseEngineFrom("probe");
    ProbeScan clean = CProbe::Completing(SCAN_CLEAN, "");
    probe.SetScan(&clean);
    std::string file = scratch.Write("one.txt", "data");
    // The level adds its flag only when heuristics are on: the first row chooses entry 2 and still
    // expects plain 0x01, while the fourth gives 0x40 + 0x2000 = 0x2040. The sixth has everything
    // on: 0x01 + 0x02 + 0x20 + 0x40 + 0x8000 = 0x8063.
    const struct {
        bool packed, archives, mailDatabases, plainMail, heuristic;
        int levelEntry;
        DWORD flags;
    } cases[] = {
        {true, false, false, false, false, 2, 0x01},   {false, true, false, false, false, 0, 0x02},
        {false, false, true, false, false, 1, 0x20},   {false, false, false, true, true, 0, 0x2040},
        {false, false, false, false, true, 1, 0x4000}, {true, true, true, true, true, 2, 0x8063},
        {false, false, false, false, false, 2, 0},
    };
    CPluginConfigDlg dialog;
    gui::RunModal(dialog, [&](HWND hDialog) {
        // The cases share one dialog, so the boxes still stand as the case before left them. That
        // is why all five are set in each round, even those that the case wants off.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.flags);
            HWND hQuick = ShowQuickScan(hDialog);
            // The level is chosen while the list is enabled; it keeps it when heuristics go off.
            ASSERT_TRUE(gui::IsChecked(hQuick, IDC_QUICK_HEURISTIC) ||
                        gui::ClickUntilChecked(hQuick, IDC_QUICK_HEURISTIC, true));
            ASSERT_TRUE(gui::WaitUntil([&] { return gui::IsEnabled(hQuick, IDC_QUICK_LEVEL); }));
            gui::SelectEntry(hQuick, IDC_QUICK_LEVEL, c.levelEntry);
            // Heuristics come last and after the level was chosen, since switching them off
            // disables the level list.
            const std::pair<int, bool> boxes[] = {{IDC_QUICK_PACKED, c.packed},
                                                  {IDC_QUICK_ARCHIVES, c.archives},
                                                  {IDC_QUICK_EMAIL_DATABASES, c.mailDatabases},
                                                  {IDC_QUICK_EMAIL_PLAIN, c.plainMail},
                                                  {IDC_QUICK_HEURISTIC, c.heuristic}};
            // A click turns a box over, so one that already stands right must not be clicked. The
            // left side of || sees to that.
            for (const auto& [id, on] : boxes)
                ASSERT_TRUE(gui::IsChecked(hQuick, id) == on || gui::ClickUntilChecked(hQuick, id, on)) << id;
            // A file scan with the action Ignore leaves the file in place for the next case.
            ASSERT_TRUE(Scan(hDialog, file, true, 2));
            EXPECT_EQ(c.flags, probe.Last("zntef05").args[2]);
        }
    });
}

class QuickScanAbortTest : public QuickScanDialogTest {
protected:
    void SetUp() override {
        QuickScanDialogTest::SetUp();
        UseEngineFrom("probe");
        ProbeScan slow = CProbe::Completing(SCAN_CLEAN, "");
        // Fifteen seconds for one file is longer than the 10 seconds the closing test waits, so a
        // dialog that just let the file finish would fail there.
        slow.dwDelayMs = 15000;
        probe.SetScan(&slow);
        // Two files: one for the engine to hold while the test acts, and one that must not be
        // reached after the scan was stopped.
        scratch.Write("a.txt", "data");
        scratch.Write("b.txt", "data");
    }
    // Starts a folder scan and returns once the engine has a file in hand.
    bool StartSlowScan(HWND hDialog, const CPluginConfigDlg& dialog) {
        HWND hQuick = ShowQuickScan(hDialog);
        gui::SetText(hQuick, IDC_QUICK_FOLDER, scratch.Path());
        gui::Click(hQuick, IDC_QUICK_SCAN_FOLDER);
        return gui::WaitUntil([&] {
            // The worker is null until the page has handled the click, so it is tested before its
            // request is read. Waiting for the request, too, means that a cancel has something to
            // act on in the engine.
            CFileScanThread* worker = dialog.m_pageProgress.m_pWorker;
            return worker && worker->m_hRequest != 0;
        });
    }
};

TEST_F(QuickScanAbortTest, AbortEndsTheScanAndTheReportSaysAborted) {
    std::string report = scratch.File("report.txt");
    CPluginConfigDlg dialog;
    // Declared outside the driver because the report's times are known only while the dialog runs,
    // and the file is compared after it has ended.
    std::string expected;
    gui::RunModal(dialog, [&](HWND hDialog) {
        ASSERT_TRUE(StartSlowScan(hDialog, dialog));
        EXPECT_EQ("Progress...", gui::WindowText(ProgressPage(hDialog)));
        gui::Click(ProgressPage(hDialog), IDC_PROGRESS_ABORT);
        ASSERT_TRUE(gui::WaitUntil([&] { return Finished(hDialog); }));
        EXPECT_EQ(1, dialog.m_pageProgress.m_bAborted);
        EXPECT_FALSE(gui::IsEnabled(ProgressPage(hDialog), IDC_PROGRESS_ABORT));
        // The file in hand ends cancelled; the other one is never scanned.
        ExpectCounts(hDialog, {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1});
        // One call in all: the second file was not handed to the engine even briefly.
        EXPECT_EQ(1, probe.Last("zntef05").nCount);
        SaveReport(hDialog, report);
        // The page's figures and times, in the report's text.
        ScanReportData figures;
        figures.strScanPath = scratch.Path().c_str();
        // The times are taken from the page, as the test cannot know them beforehand. The checks
        // after the formatting make sure that they are real times in the right order.
        figures.timeStarted = dialog.m_pageProgress.m_timeStarted;
        figures.timeEnded = dialog.m_pageProgress.m_timeEnded;
        figures.bAborted = true;
        figures.nFiles = 1;
        figures.nFolders = 1;
        figures.nIgnored = 1;
        figures.nNotScanned = 1;
        // The expected text comes from the report formatter itself, so this test checks the
        // figures and what reaches the disk; the layout is taken as given.
        expected = FormatScanReport(figures).ToStdString();
        EXPECT_EQ(COleDateTime::valid, figures.timeEnded.GetStatus());
        EXPECT_GE(figures.timeEnded.m_dt, figures.timeStarted.m_dt);
    });
    std::string crlf;
    // The formatter ends its lines with "\n" alone, while the saved file has "\r\n".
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
        // Drops the calls recorded in the round before, so that the order numbers and the count of
        // 1 below belong to this dialog. The slow scan is set again after it.
        probe.Reset();
        ProbeScan slow = CProbe::Completing(SCAN_CLEAN, "");
        slow.dwDelayMs = 15000;
        probe.SetScan(&slow);
        CPluginConfigDlg dialog;
        INT_PTR result = gui::RunModal(dialog, [&](HWND hDialog) {
            ASSERT_TRUE(StartSlowScan(hDialog, dialog));
            if (c.ok)
                gui::Click(hDialog, IDC_CONFIG_OK);
            else
                ::PostMessageA(hDialog, WM_CLOSE, 0, 0);
            EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hDialog); }, 10000));
        });
        EXPECT_EQ(c.ok ? IDOK : IDCANCEL, result);
        // Still readable here, since the dialog object outlives its window. The page has let go of
        // its worker by the time the dialog returns.
        EXPECT_EQ(nullptr, dialog.m_pageProgress.m_pWorker);
        ProbeCall cancel = probe.Last("zntef32");
        ProbeCall deinitialise = probe.Last("zntef03");
        // The cancel has to name the request that the engine had given out for the file in hand.
        EXPECT_EQ(kProbeRequestHandle, cancel.args[0]);
        // The engine must be told to cancel before it is deinitialised, because the worker is
        // still inside one of its calls until then.
        EXPECT_LT(cancel.nOrder, deinitialise.nOrder);
        EXPECT_EQ(1, probe.Last("zntef05").nCount);
        EXPECT_EQ(0, g_nEngineRefs);
        EXPECT_EQ(ENGINE_NONE, theApp.m_config.m_nConsoleEngineState);
        MSG msg;
        // Progress messages that were posted but not handled must not stay in this thread's queue,
        // where a later dialog's message loop would meet them after their page is gone.
        EXPECT_FALSE(::PeekMessageA(&msg, nullptr, WM_SCAN_PROGRESS, WM_SCAN_PROGRESS, PM_NOREMOVE));
    }
}

// OK ends a running scan before the pages are applied; when Updates then refuses, the
// dialog stays open and the page shows the scan as over, so another can start.
TEST_F(QuickScanAbortTest, OkRefusedByUpdatesLeavesTheScanOverAndTheQuickScanUsable) {
    // A proxy in use, without detection and without an address, is what makes Updates refuse the
    // OK.
    theApp.m_config.m_proxy.m_block.bUse = 1;
    theApp.m_config.m_proxy.m_block.bAutoDetect = 0;
    theApp.m_config.m_proxy.SetAddress("");
    CPluginConfigDlg dialog;
    INT_PTR result = gui::RunModal(dialog, [&](HWND hDialog) {
        ASSERT_TRUE(StartSlowScan(hDialog, dialog));
        gui::Click(hDialog, IDC_CONFIG_OK);
        HWND hBox = nullptr;
        // The active window is the dialog itself until the message box comes up, so the wait goes
        // on until it is another one.
        gui::WaitUntil([&] {
            hBox = gui::ActiveWindowOf(hDialog);
            return hBox && hBox != hDialog;
        });
        // After a wait that timed out the handle can still be the dialog's own, and the clicks
        // below would then go to the wrong window.
        ASSERT_NE(hDialog, hBox);
        EXPECT_EQ("Server address cannot be empty", gui::MessageBoxText(hBox));
        gui::Click(hBox, IDOK);
        ASSERT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hBox); }));
        EXPECT_TRUE(::IsWindow(hDialog));
        EXPECT_TRUE(gui::WaitUntil([&] { return Finished(hDialog); })) << "Completed, with the Scan buttons enabled";
        EXPECT_FALSE(gui::IsEnabled(ProgressPage(hDialog), IDC_PROGRESS_ABORT));
        EXPECT_TRUE(gui::IsEnabled(ProgressPage(hDialog), IDC_PROGRESS_SAVE_REPORT));
        // A scan ended by OK counts as aborted, just as one ended with the Abort button.
        EXPECT_EQ(1, dialog.m_pageProgress.m_bAborted);
        EXPECT_EQ(nullptr, dialog.m_pageProgress.m_pWorker);
        // The engine is already released although the dialog stays open, because the scan is ended
        // before the pages are asked to apply.
        EXPECT_EQ(ENGINE_NONE, theApp.m_config.m_nConsoleEngineState);
        ::PostMessageA(hDialog, WM_CLOSE, 0, 0);
    });
    // The refused OK must leave no IDOK behind: the result comes from the close that follows.
    EXPECT_EQ(IDCANCEL, result);
}

// A posted click on the Scan button while a scan runs (the button is disabled, but a message
// can still come) changes nothing: the same worker goes on with the same action.
TEST_F(QuickScanAbortTest, ScanThatRunsRefusesToStartAnother) {
    CPluginConfigDlg dialog;
    gui::RunModal(dialog, [&](HWND hDialog) {
        ASSERT_TRUE(StartSlowScan(hDialog, dialog));
        // Kept for comparison: a second scan would show as another worker, or as none, in the
        // page.
        CFileScanThread* first = dialog.m_pageProgress.m_pWorker;
        HWND hQuick = QuickPage(hDialog);
        // The list is disabled during the scan: set without the notification a user's choice sends.
        ::SendDlgItemMessageA(hQuick, IDC_QUICK_ACTION, CB_SETCURSEL, 1, 0);
        for (int button : {IDC_QUICK_SCAN_FOLDER, IDC_QUICK_SCAN_FILE})
            ::PostMessageA(hQuick, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(hQuick, button)));
        // A wait that is meant to fail: the posted clicks get half a second to do harm, and false
        // means the worker was the same all along.
        EXPECT_FALSE(gui::WaitUntil([&] { return dialog.m_pageProgress.m_pWorker != first; }, 500));
        // The list now stands on entry 1, Delete. Had either click been accepted the page would
        // have taken that over, and files would be deleted in a scan that was started to clean.
        EXPECT_EQ(QUICK_SCAN_CLEAN, dialog.m_pageProgress.m_nAction);
        gui::Click(ProgressPage(hDialog), IDC_PROGRESS_ABORT);
        ASSERT_TRUE(gui::WaitUntil([&] { return Finished(hDialog); }));
        ExpectCounts(hDialog, {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1});
        // Two clicks and one abort later the engine has still been given one file.
        EXPECT_EQ(1, probe.Last("zntef05").nCount);
    });
}

// A report that cannot be written says so, with the path and the system's reason, and the
// page stays as it was.
TEST_F(QuickScanDialogTest, ReportThatCannotBeSavedIsShownAsNotSaved) {
    std::string file = scratch.Write("clean.txt", "nothing to find");
    // The old content is what the end of the test looks for, to show that a failed save leaves the
    // earlier report whole.
    std::string report = scratch.Write("report.txt", "old report");
    // Held without sharing its deletion: the new report cannot be renamed over it.
    HANDLE hHeld = ::CreateFileA(report.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    CPluginConfigDlg dialog;
    gui::RunModal(dialog, [&](HWND hDialog) {
        ASSERT_TRUE(Scan(hDialog, file, true, 2));
        gui::Click(ProgressPage(hDialog), IDC_PROGRESS_SAVE_REPORT);
        HWND hSave = gui::WaitForWindow("#32770", "Save As");
        ASSERT_NE(nullptr, hSave);
        gui::ChooseFile(hSave, report.c_str());
        // The save dialog asks before it replaces the file.
        HWND hAsk = nullptr;
        // Several windows can be active on the way here, so the question is recognised by being
        // neither the save dialog nor the main one and by having a Yes button.
        ASSERT_TRUE(gui::WaitUntil([&] {
            hAsk = gui::ActiveWindowOf(hDialog);
            return hAsk && hAsk != hSave && hAsk != hDialog && ::GetDlgItem(hAsk, IDYES);
        }));
        gui::Click(hAsk, IDYES);
        HWND hBox = WaitForMessageBox(hDialog);
        ASSERT_NE(nullptr, hBox);
        std::string text = gui::MessageBoxText(hBox).ToStdString();
        // Searched for rather than compared whole, as the system's reason that comes with it
        // differs with the system and its language.
        EXPECT_NE(std::string::npos, text.find("The report could not be saved to " + report + ".")) << text;
        // More than two characters must remain beside the sentence itself, so a line break or a
        // space in place of the reason is not enough.
        EXPECT_GT(text.size(), ("The report could not be saved to " + report + ".").size() + 2) << "the reason";
        gui::CloseMessageBox(hBox);
        EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hBox); }));
        EXPECT_EQ("Completed", gui::WindowText(ProgressPage(hDialog)));
        EXPECT_TRUE(gui::IsEnabled(ProgressPage(hDialog), IDC_PROGRESS_SAVE_REPORT));
        ExpectCounts(hDialog, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1});
    });
    ::CloseHandle(hHeld);
    // Read after the handle is closed; the failed rename must not have emptied or shortened the
    // report that was there.
    EXPECT_EQ("old report", ReadTextFile(report));
}

// A folder of a few thousand small files: the page keeps up with the worker and the user.
class QuickScanFloodTest : public QuickScanDialogTest {
protected:
    // Large enough for a scan to be still running when the tests act on it after the first 200
    // files.
    static constexpr int kFiles = 4000;
    void SetUp() override {
        QuickScanDialogTest::SetUp();
        for (int i = 0; i < kFiles; ++i) scratch.Write("f" + std::to_string(i) + ".txt", "small");
    }
    // Starts the folder scan and returns once the page has handled some of its files.
    bool StartFloodScan(HWND hDialog, int nAction) {
        HWND hQuick = ShowQuickScan(hDialog);
        gui::SetText(hQuick, IDC_QUICK_FOLDER, scratch.Path());
        gui::SelectEntry(hQuick, IDC_QUICK_ACTION, nAction);
        gui::Click(hQuick, IDC_QUICK_SCAN_FOLDER);
        // The "0" in front keeps stoi from throwing while the counter has no text yet. It changes
        // nothing later, since "0200" is read as decimal 200.
        return gui::WaitUntil([&] { return std::stoi("0" + gui::Text(ProgressPage(hDialog), IDC_COUNT_FILES)) >= 200; });
    }
};

TEST_F(QuickScanFloodTest, EveryFileIsCountedAndTheScanEndsCompleted) {
    CPluginConfigDlg dialog;
    gui::RunModal(dialog, [&](HWND hDialog) {
        ASSERT_TRUE(Scan(hDialog, scratch.Path(), false, 2));
        // All 4000 files are clean and so also ignored. A progress message lost on the way from
        // the worker would leave one of these counters short.
        ExpectCounts(hDialog, {kFiles, 0, 0, 0, 0, 0, 0, 0, 0, kFiles, 0, 1, kFiles});
        EXPECT_EQ(0, dialog.m_pageProgress.m_bAborted);
        // The bar has to end full, however far apart its updates came during the scan.
        EXPECT_EQ(100, ::SendDlgItemMessageA(ProgressPage(hDialog), IDC_PROGRESS_BAR, PBM_GETPOS, 0, 0));
    });
}

TEST_F(QuickScanFloodTest, SpaceOnAbortStopsTheScanAtOnce) {
    CPluginConfigDlg dialog;
    gui::RunModal(dialog, [&](HWND hDialog) {
        ASSERT_TRUE(StartFloodScan(hDialog, 2));
        gui::FocusControl(::GetDlgItem(ProgressPage(hDialog), IDC_PROGRESS_ABORT));
        // The key gets two seconds to end the scan, which fails if the page is too busy with the
        // worker's messages to handle input. The longer wait after it still lets the remaining
        // checks run on a finished scan.
        EXPECT_TRUE(gui::PressKeys({}, VK_SPACE, [&] { return Finished(hDialog); }, 2000));
        ASSERT_TRUE(gui::WaitUntil([&] { return Finished(hDialog); }, 20000));
        EXPECT_EQ(1, dialog.m_pageProgress.m_bAborted);
        // Fewer than all files shows that the key ended the scan and that it did not simply run
        // out.
        EXPECT_LT(dialog.m_pageProgress.m_nFiles, kFiles);
        // The files the worker took are all counted: clean, or the one in hand cancelled.
        const int files = dialog.m_pageProgress.m_nFiles;
        EXPECT_EQ(std::to_string(files), gui::Text(ProgressPage(hDialog), IDC_COUNT_FILES));
        // If 250 files were taken, either all 250 are clean, or 249 are and one was cancelled in
        // the engine's hands.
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
    INT_PTR result = gui::RunModal(dialog, [&](HWND hDialog) {
        // The action is Delete, and the scan is closed with some files handled and findings
        // possibly still on their way to the page.
        ASSERT_TRUE(StartFloodScan(hDialog, 1));
        ::PostMessageA(hDialog, WM_CLOSE, 0, 0);
        EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hDialog); }, 10000));
    });
    EXPECT_EQ(IDCANCEL, result);
    // The probe's count of scan calls is the number of findings, since it reports each file as
    // infected.
    int scanned = probe.Last("zntef05").nCount;
    int left = int(EntriesOf(scratch.Path()).size());
    EXPECT_LT(scanned, kFiles) << "the close came during the scan";
    // Compares the disk with the engine's count: after 900 calls, for example, 3100 files must be
    // left. One more would be a finding that was dropped at the close.
    EXPECT_EQ(kFiles - scanned, left);
    // The page's members can still be read here, because the dialog object lives on after its
    // window is gone.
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
    // The process id keeps test runs that go on at the same time from releasing each other's
    // workers.
    const std::string eventName = "znt-test-block-" + std::to_string(::GetCurrentProcessId());
    // A manual-reset event that starts unset: once set it stays so, and one SetEvent lets all the
    // blocked workers go. An automatic one would release a single worker.
    CUniqueHandle hRelease(::CreateEventA(nullptr, TRUE, FALSE, eventName.c_str()));
    ::SetEnvironmentVariableA("ZNTE_TEST_BLOCK_FILE", "block.txt");
    ::SetEnvironmentVariableA("ZNTE_TEST_BLOCK_EVENT", eventName.c_str());
    scratch.Write("block.txt", "data");
    enum How { kCloseBox, kOk, kCancel };
    std::vector<HANDLE> workers;
    for (How how : {kCloseBox, kOk, kCancel}) {
        SCOPED_TRACE(how);
        // The OK round checks the stored folder, so nothing from an earlier round may be there to
        // pass for it.
        RegDeleteKeyTree(HKEY_CURRENT_USER, kQuickScanKey);
        CPluginConfigDlg dialog;
        DWORD elapsed = 0;
        INT_PTR result = gui::RunModal(dialog, [&](HWND hDialog) {
            HWND hQuick = ShowQuickScan(hDialog);
            gui::SetText(hQuick, IDC_QUICK_FOLDER, scratch.Path());
            gui::Click(hQuick, IDC_QUICK_SCAN_FOLDER);
            ASSERT_TRUE(gui::WaitUntil([&] {
                CFileScanThread* worker = dialog.m_pageProgress.m_pWorker;
                return worker && worker->m_hRequest != 0;
            }));
            // Taken while the page still has its worker. The page gives the worker up when the
            // dialog closes, and the handle is then the only way to follow the thread.
            workers.push_back(dialog.m_pageProgress.m_pWorker->m_hThread);
            DWORD start = ::GetTickCount();
            if (how == kCloseBox)
                ::PostMessageA(hDialog, WM_CLOSE, 0, 0);
            else
                gui::Click(hDialog, how == kOk ? IDC_CONFIG_OK : IDC_CONFIG_CANCEL);
            EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hDialog); }, 15000));
            elapsed = ::GetTickCount() - start;
        });
        EXPECT_EQ(how == kOk ? IDOK : IDCANCEL, result);
        // Closing may take the page's own time limit for ending a scan and two seconds for the
        // rest, but it must not wait for the engine.
        EXPECT_LT(elapsed, kEndScanWaitMs + 2000);
        EXPECT_EQ(nullptr, dialog.m_pageProgress.m_pWorker);
        // Elsewhere a close during a scan ends with ENGINE_NONE. Here the worker is still
        // executing in the engine, and unloading it would take the code away from under the
        // thread.
        EXPECT_EQ(ENGINE_READY, theApp.m_config.m_nConsoleEngineState);
        if (how == kOk) {
            EXPECT_STREQ(scratch.Path().c_str(), RegReadString(HKEY_CURRENT_USER, kQuickScanKey, "FileScanFolder", "?"))
                << "OK applied the pages";
        }
        // A timeout of 0 only asks for the thread's state. It must still be running, or the round
        // would have tested an ordinary close.
        EXPECT_EQ(WAIT_TIMEOUT, ::WaitForSingleObject(workers.back(), 0)) << "the worker is still in the engine";
    }
    // Released, each worker ends on its own; then the engine can go.
    ::SetEvent(hRelease.Get());
    // Waiting for the threads keeps them from running on into the next test with an engine and a
    // folder that are being taken down.
    for (HANDLE hThread : workers) EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hThread, 10000));
    ::SetEnvironmentVariableA("ZNTE_TEST_BLOCK_FILE", nullptr);
    ::SetEnvironmentVariableA("ZNTE_TEST_BLOCK_EVENT", nullptr);
}

// What the page deletes: only a path that still names the file the walk found.
TEST_F(QuickScanDialogTest, FileReplacedAfterItsScanIsNotDeleted) {
    // No dialog here: the worker runs on its own, so the files can be exchanged between the
    // finding and the deletion.
    InitialiseFrom("bin");
    std::string infected = scratch.Write("infected.bin", Marker(1));
    CRecordCollector collector;
    CFileScanThread worker(scratch.Path().c_str());
    ASSERT_TRUE(RunWorker(worker, collector));
    CFileFacts facts;
    // The walk's facts about the file travel with its result record, and they are what the
    // deletion later compares with the disk.
    for (const ScanRecord& r : collector.records)
        if (r.nType == SCAN_EVENT_RESULT && r.strName == infected) facts = r.facts;
    // An empty path means that no record matched. The refusals below would then prove nothing, as
    // there would be no file to delete in the first place.
    ASSERT_FALSE(facts.strShellPath.empty());
    const struct {
        const char* what;
        bool bFolder;
        std::string content;
    } replacements[] = {{"a folder", true, ""}, {"a file of another size", false, Marker(1) + " and more"}};
    for (const auto& c : replacements) {
        SCOPED_TRACE(c.what);
        // The first round removes the scanned file and the second the folder that the first put in
        // its place, so one of the two calls has to succeed.
        ASSERT_TRUE(::DeleteFileA(infected.c_str()) || ::RemoveDirectoryA(infected.c_str()));
        if (c.bFolder)
            ASSERT_TRUE(::CreateDirectoryA(infected.c_str(), nullptr));
        else
            WriteTestFile(infected, c.content);
        // The path is the same as at the scan in both rounds; the refusal has to come from what
        // now stands there, a folder or a longer file.
        EXPECT_FALSE(DeleteScannedFile(facts));
        DWORD attributes = ::GetFileAttributesA(infected.c_str());
        ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
        // What remains must be the replacement itself, of the kind this round created.
        EXPECT_EQ(c.bFolder, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    }
    ::RemoveDirectoryA(infected.c_str());
}

}  // namespace
