// CQuickScanPage: the options of a quick scan of local files, kept per console user, and
// the buttons that start one on the Progress page.
#pragma once

#include "Plugins/PluginZNT/console/PluginPage.h"

// What the Progress page does with an infected file.
enum QuickScanAction { QUICK_SCAN_DELETE = 1, QUICK_SCAN_IGNORE = 2, QUICK_SCAN_CLEAN = 4 };

// The console user's own key, under HKEY_CURRENT_USER.
extern const char kQuickScanKey[];

class CQuickScanPage : public CPluginPage {
public:
    // Reads the options of the current user.
    CQuickScanPage();
    ~CQuickScanPage() override;

    // Stores the options of the current user; false only when reading the controls failed.
    bool Apply() override;
    // The fourteen scan controls as one block.
    void EnableScanControls(bool bEnable);

    int m_bArchives = 1;
    int m_bSubFolders = 1;
    int m_bEmailDatabases = 1;
    int m_bPacked = 1;
    int m_bEmailPlain = 1;
    int m_bHeuristic = 0;
    int m_nActionIndex = 0;  // 0 clean, 1 delete, 2 ignore; -1 for none
    int m_nLevelIndex = 0;   // the stored level until OnInitDialog, then the selected entry
    CString m_strFile;
    CString m_strFolder;
    int m_nLowItem = -1;
    int m_nMediumItem = -1;
    int m_nHighItem = -1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnBrowseFolder();
    void OnBrowseFile();
    void OnScanFolder();
    void OnScanFile();
    void OnHeuristicsClicked();

    DECLARE_MESSAGE_MAP()

private:
    // The scan buttons' common road; the target is the folder's or the file's text.
    void StartScan(bool bFile);
    // The heuristic level of the selected entry; 0 for none.
    int SelectedLevel() const;
};
