#include "Plugins/PluginZNT/console/QuickScanPage.h"

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/console/PluginConfigDlg.h"
#include "Plugins/PluginZNT/engine/EngineTable.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "common/Registry.h"
#include "framework/Controls.h"
#include "framework/DataExchange.h"
#include "framework/FileDialog.h"
#include "framework/FolderBrowser.h"
#include "framework/MessageBox.h"

const char kQuickScanKey[] =
    "Software\\Tendrix Software\\Mardock\\Data Scanning Plugins\\Installed\\Zanthor AntiVirus for Veltrane";

namespace {

constexpr int kNavigatorImage = 7;
constexpr int kLevelLow = 0x2000;
constexpr int kLevelMedium = 0x4000;
constexpr int kLevelHigh = 0x8000;

const int kScanControls[] = {IDC_QUICK_SCAN_FOLDER, IDC_QUICK_BROWSE_FOLDER, IDC_QUICK_BROWSE_FILE,
                             IDC_QUICK_SCAN_FILE, IDC_QUICK_FOLDER, IDC_QUICK_FILE, IDC_QUICK_SUB_FOLDERS,
                             IDC_QUICK_PACKED, IDC_QUICK_EMAIL_DATABASES, IDC_QUICK_ARCHIVES,
                             IDC_QUICK_EMAIL_PLAIN, IDC_QUICK_HEURISTIC, IDC_QUICK_LEVEL, IDC_QUICK_ACTION};

int ReadOption(const char* pszValue, DWORD dwDefault) {
    return int(RegReadDWORD(HKEY_CURRENT_USER, kQuickScanKey, pszValue, dwDefault));
}

void WriteOption(const char* pszValue, int nValue) {
    RegWriteDWORD(HKEY_CURRENT_USER, kQuickScanKey, pszValue, DWORD(nValue));
}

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
    m_bArchives = ReadOption("FileScan Archive Files", 1);
    m_bEmailDatabases = ReadOption("FileScan Mail Database", 1);
    m_bPacked = ReadOption("FileScan Packed Files", 1);
    m_bEmailPlain = ReadOption("FileScan Plain Email", 1);
    m_bHeuristic = ReadOption("FileScan Use Heuristics", 0);
    m_nLevelIndex = ReadOption("FileScan Heuristic Level", kLevelLow);
    m_nActionIndex = ReadOption("FileScanAction", 0);
    m_bSubFolders = ReadOption("FileScanSubFolders", 1);
    m_strFile = RegReadString(HKEY_CURRENT_USER, kQuickScanKey, "FileScanFile", "");
    m_strFolder = RegReadString(HKEY_CURRENT_USER, kQuickScanKey, "FileScanFolder", "");
}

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
    CComboBox level(GetDlgItem(IDC_QUICK_LEVEL));
    m_nLowItem = level.AddString("Low (Faster)");
    m_nMediumItem = level.AddString("Medium");
    m_nHighItem = level.AddString("High (Slow)");
    m_nLevelIndex = m_nLevelIndex == kLevelMedium ? m_nMediumItem
                    : m_nLevelIndex == kLevelHigh ? m_nHighItem
                                                  : m_nLowItem;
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
    EnableScanControls(false);
    // Not tested: an engine that could not start answers every file with an error row.
    if (theApp.m_config.m_nConsoleEngineState != ENGINE_READY) theApp.InitialiseZanthor();
    CScanProgressPage& progress = pDialog->m_pageProgress;
    progress.m_bArchives = m_bArchives != 0;
    progress.m_bPacked = m_bPacked != 0;
    progress.m_bEmailDatabases = m_bEmailDatabases != 0;
    progress.m_bEmailPlain = m_bEmailPlain != 0;
    progress.m_bHeuristic = m_bHeuristic != 0;
    progress.m_nHeuristicLevel = SelectedLevel();
    progress.m_bSubFolders = !bFile && m_bSubFolders != 0;
    progress.m_nAction = ActionOfIndex(m_nActionIndex);
    pDialog->ShowProgressPage(true);
    pDialog->GetPageHost()->SetActivePage(&progress);
    progress.StartScan(target, this);
}

int CQuickScanPage::SelectedLevel() const {
    if (m_nLevelIndex < 0) return 0;
    if (m_nLevelIndex == m_nLowItem) return kLevelLow;
    if (m_nLevelIndex == m_nMediumItem) return kLevelMedium;
    if (m_nLevelIndex == m_nHighItem) return kLevelHigh;
    return 0;
}

bool CQuickScanPage::Apply() {
    if (!UpdateData(TRUE)) return false;
    RegWriteString(HKEY_CURRENT_USER, kQuickScanKey, "FileScanFolder", m_strFolder);
    RegWriteString(HKEY_CURRENT_USER, kQuickScanKey, "FileScanFile", m_strFile);
    WriteOption("FileScanAction", m_nActionIndex);
    WriteOption("FileScanSubFolders", m_bSubFolders);
    WriteOption("FileScan Packed Files", m_bPacked);
    WriteOption("FileScan Archive Files", m_bArchives);
    WriteOption("FileScan Mail Database", m_bEmailDatabases);
    WriteOption("FileScan Plain Email", m_bEmailPlain);
    WriteOption("FileScan Use Heuristics", m_bHeuristic);
    // With no entry selected the stored level stays.
    if (int level = SelectedLevel()) WriteOption("FileScan Heuristic Level", level);
    return true;
}
