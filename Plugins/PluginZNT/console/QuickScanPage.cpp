/*
 * Loads the quick-scan options from the user's registry key, lets the user edit them and hands
 * them to the Progress page when a scan starts. Two tables tie registry value names to members, so
 * the constructor and Apply walk the same lists. Both Scan buttons lead to StartScan, which reads
 * the controls, checks the target, locks this page and copies the options over before it starts
 * the worker's page. The Progress page unlocks the controls when the scan is over.
 */
#include "Plugins/PluginZNT/console/QuickScanPage.h"

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/console/HeuristicLevels.h"
#include "Plugins/PluginZNT/console/PluginConfigDlg.h"
#include "Plugins/PluginZNT/engine/EngineTable.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "common/Registry.h"
#include "framework/Controls.h"
#include "framework/DataExchange.h"
#include "framework/FileDialog.h"
#include "framework/FolderBrowser.h"
#include "framework/MessageBox.h"
#include "sdk/engine/EngineApi.h"

// The constructor reads and Apply writes under this one key; with another text the stored options
// would no longer be found and the defaults would apply.
const char kQuickScanKey[] =
    "Software\\Tendrix Software\\Mardock\\Data Scanning Plugins\\Installed\\Zanthor AntiVirus for Veltrane";

namespace {

constexpr int kNavigatorImage = 7;

const int kScanControls[] = {IDC_QUICK_SCAN_FOLDER, IDC_QUICK_BROWSE_FOLDER, IDC_QUICK_BROWSE_FILE,
                             IDC_QUICK_SCAN_FILE, IDC_QUICK_FOLDER, IDC_QUICK_FILE, IDC_QUICK_SUB_FOLDERS,
                             IDC_QUICK_PACKED, IDC_QUICK_EMAIL_DATABASES, IDC_QUICK_ARCHIVES,
                             IDC_QUICK_EMAIL_PLAIN, IDC_QUICK_HEURISTIC, IDC_QUICK_LEVEL, IDC_QUICK_ACTION};

// The user's registry values, in the order Apply writes them. The heuristic level is
// apart: it is read into the list index and written only from a selected entry.
struct TextOption {
    const char* pszName;
    // A pointer to member, so one table entry serves both the read in the constructor and the
    // write in Apply.
    CString CQuickScanPage::*pMember;
};
const TextOption kTextOptions[] = {
    {"FileScanFolder", &CQuickScanPage::m_strFolder},
    {"FileScanFile", &CQuickScanPage::m_strFile},
};

struct NumberOption {
    const char* pszName;
    int CQuickScanPage::*pMember;
    DWORD dwDefault;
};
// The names are the stored format, spaces included; changing one orphans the user's value and
// brings back the default beside it.
const NumberOption kNumberOptions[] = {
    {"FileScanAction", &CQuickScanPage::m_nActionIndex, 0},
    {"FileScanSubFolders", &CQuickScanPage::m_bSubFolders, 1},
    {"FileScan Packed Files", &CQuickScanPage::m_bPacked, 1},
    {"FileScan Archive Files", &CQuickScanPage::m_bArchives, 1},
    {"FileScan Mail Database", &CQuickScanPage::m_bEmailDatabases, 1},
    {"FileScan Plain Email", &CQuickScanPage::m_bEmailPlain, 1},
    {"FileScan Use Heuristics", &CQuickScanPage::m_bHeuristic, 0},
};
const char kLevelValue[] = "FileScan Heuristic Level";

// Translates the list position into the action code: 0 gives QUICK_SCAN_CLEAN (4), 1 gives
// QUICK_SCAN_DELETE (1). No selection (-1) falls to ignore, which leaves the file alone.
int ActionOfIndex(int nIndex) {
    switch (nIndex) {
    case 0: return QUICK_SCAN_CLEAN;
    case 1: return QUICK_SCAN_DELETE;
    default: return QUICK_SCAN_IGNORE;
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(CQuickScanPage, CPluginPage)
    ON_BN_CLICKED(IDC_QUICK_BROWSE_FOLDER, OnBrowseFolder)
    ON_BN_CLICKED(IDC_QUICK_BROWSE_FILE, OnBrowseFile)
    ON_BN_CLICKED(IDC_QUICK_SCAN_FOLDER, OnScanFolder)
    ON_BN_CLICKED(IDC_QUICK_SCAN_FILE, OnScanFile)
    ON_BN_CLICKED(IDC_QUICK_HEURISTIC, OnHeuristicsClicked)
END_MESSAGE_MAP()

CQuickScanPage::CQuickScanPage() : CPluginPage(IDD_QUICK_SCAN) {
    m_nImage = kNavigatorImage;
    for (const NumberOption& o : kNumberOptions)
        this->*o.pMember = int(RegReadDWORD(HKEY_CURRENT_USER, kQuickScanKey, o.pszName, o.dwDefault));
    // Holds an engine level for now, not a list position; OnInitDialog converts it once the list
    // has been filled.
    m_nLevelIndex = int(RegReadDWORD(HKEY_CURRENT_USER, kQuickScanKey, kLevelValue, kScanFlagHeuristicLow));
    for (const TextOption& o : kTextOptions)
        this->*o.pMember = RegReadString(HKEY_CURRENT_USER, kQuickScanKey, o.pszName, "");
}

// The dialog declares the Progress page after this one, so C++ destroys that page first and its
// EndScan has run before this release.
CQuickScanPage::~CQuickScanPage() { ZntReleaseQuickScan(); }

void CQuickScanPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, IDC_QUICK_ARCHIVES, m_bArchives);
    DDX_Check(pDX, IDC_QUICK_SUB_FOLDERS, m_bSubFolders);
    DDX_Check(pDX, IDC_QUICK_EMAIL_DATABASES, m_bEmailDatabases);
    DDX_Check(pDX, IDC_QUICK_PACKED, m_bPacked);
    DDX_Check(pDX, IDC_QUICK_EMAIL_PLAIN, m_bEmailPlain);
    DDX_Check(pDX, IDC_QUICK_HEURISTIC, m_bHeuristic);
    DDX_CBIndex(pDX, IDC_QUICK_LEVEL, m_nLevelIndex);
    DDX_CBIndex(pDX, IDC_QUICK_ACTION, m_nActionIndex);
    DDX_Text(pDX, IDC_QUICK_FILE, m_strFile);
    DDX_Text(pDX, IDC_QUICK_FOLDER, m_strFolder);
}

BOOL CQuickScanPage::OnInitDialog() {
    CPluginPage::OnInitDialog();
    // Has to precede the conversion below, which needs the three item positions set here.
    FillHeuristicLevels(GetDlgItem(IDC_QUICK_LEVEL), &m_nLowItem, &m_nMediumItem, &m_nHighItem);
    m_nLevelIndex = HeuristicLevelItem(m_nLevelIndex, m_nLowItem, m_nMediumItem, m_nHighItem);
    if (!theApp.IsEngineAvailable()) {
        EnableScanControls(false);
        CWnd(GetDlgItem(IDC_QUICK_UNAVAILABLE)).ShowWindow(SW_SHOW);
    } else {
        CWnd(GetDlgItem(IDC_QUICK_LEVEL)).EnableWindow(m_bHeuristic != 0);
    }
    return TRUE;
}

void CQuickScanPage::EnableScanControls(bool bEnable) {
    for (int id : kScanControls) ::EnableWindow(GetDlgItem(id), bEnable);
}

void CQuickScanPage::OnHeuristicsClicked() {
    UpdateData(TRUE);
    CWnd(GetDlgItem(IDC_QUICK_LEVEL)).EnableWindow(m_bHeuristic != 0);
}

void CQuickScanPage::OnBrowseFolder() {
    CString folder;
    if (!BrowseForFolder(m_hWnd, "Select the folder / drive to scan", BIF_EDITBOX, folder)) return;
    // Member and control are both set: the next UpdateData(TRUE) reads the control and would
    // overwrite a member changed alone.
    m_strFolder = folder;
    CWnd(GetDlgItem(IDC_QUICK_FOLDER)).SetWindowText(folder);
}

void CQuickScanPage::OnBrowseFile() {
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR,
                       "All Files (*.*)|*.*||", m_hWnd);
    dialog.m_ofn.lpstrTitle = "Select the file to scan";
    if (dialog.DoModal() != IDOK) return;
    m_strFile = dialog.GetPathName();
    CWnd(GetDlgItem(IDC_QUICK_FILE)).SetWindowText(m_strFile);
}

void CQuickScanPage::OnScanFolder() { StartScan(false); }

void CQuickScanPage::OnScanFile() { StartScan(true); }

void CQuickScanPage::StartScan(bool bFile) {
    CPluginConfigDlg* pDialog = GetOwnerDialog();
    // A click that reached a disabled Scan button changes nothing of the scan that runs.
    if (pDialog->m_pageProgress.IsScanning()) return;
    if (!UpdateData(TRUE)) return;
    const CString& target = bFile ? m_strFile : m_strFolder;
    if (target.IsEmpty()) {
        AfxMessageBox(m_hWnd, bFile ? "You must select a file to scan." : "You must select a folder to scan.",
                      MB_OK | MB_ICONINFORMATION, kDisplayName);
        return;
    }
    // Stays in force until the Progress page's ShowScanOver enables the controls again, so the
    // early returns have to come before it.
    EnableScanControls(false);
    // Not tested: an engine that could not start answers every file with an error row.
    if (theApp.m_config.m_nConsoleEngineState != ENGINE_READY) theApp.InitialiseZanthor();
    CScanProgressPage& progress = pDialog->m_pageProgress;
    // The scan works from these copies, not from this page's members.
    progress.m_bArchives = m_bArchives != 0;
    progress.m_bPacked = m_bPacked != 0;
    progress.m_bEmailDatabases = m_bEmailDatabases != 0;
    progress.m_bEmailPlain = m_bEmailPlain != 0;
    progress.m_bHeuristic = m_bHeuristic != 0;
    progress.m_nHeuristicLevel = SelectedLevel();
    // A single file has no subfolders to enter, so the stored option is overridden for a file
    // scan.
    progress.m_bSubFolders = !bFile && m_bSubFolders != 0;
    progress.m_nAction = ActionOfIndex(m_nActionIndex);
    // The page is put in the navigator and activated first, because its StartScan writes to its
    // own list, bar and buttons.
    pDialog->ShowProgressPage(true);
    pDialog->GetPageHost()->SetActivePage(&progress);
    progress.StartScan(target, this);
}

int CQuickScanPage::SelectedLevel() const {
    return HeuristicLevelOfItem(m_nLevelIndex, m_nLowItem, m_nMediumItem, m_nHighItem);
}

bool CQuickScanPage::Apply() {
    if (!UpdateData(TRUE)) return false;
    for (const TextOption& o : kTextOptions)
        RegWriteString(HKEY_CURRENT_USER, kQuickScanKey, o.pszName, this->*o.pMember);
    // A negative index survives the round trip: -1 is written as 0xFFFFFFFF, and the constructor's
    // cast to int gives -1 again.
    for (const NumberOption& o : kNumberOptions)
        RegWriteDWORD(HKEY_CURRENT_USER, kQuickScanKey, o.pszName, DWORD(this->*o.pMember));
    // With no entry selected the stored level stays.
    if (int level = SelectedLevel()) RegWriteDWORD(HKEY_CURRENT_USER, kQuickScanKey, kLevelValue, DWORD(level));
    return true;
}
