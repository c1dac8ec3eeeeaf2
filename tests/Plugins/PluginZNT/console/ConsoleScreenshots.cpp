// console_screenshots FOLDER: the test sheet dialog with each of its pages active, one
// PNG file per page (sheet-1-General.png, ...), then the configuration dialog of the
// console with each of its pages (config-1-Info.png, ...), a virus-list page
// (config-virus-list.png), the advanced response dialog (advanced-response.png) and the
// override edit dialog (edit-override.png). Exit status 0 when every file was written.
#include <windows.h>

#include <cstdio>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/console/AdvancedResponseDlg.h"
#include "Plugins/PluginZNT/console/EditOverrideDlg.h"
#include "Plugins/PluginZNT/console/PluginConfigDlg.h"
#include "Plugins/PluginZNT/console/SettingsPage.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "Plugins/PluginZNT/settings/UserList.h"
#include "Screenshot.h"
#include "TestSheetDialog.h"

namespace {
// A console that received a service's configuration with a ready engine.
void BecomeConsoleWithReadyEngine() {
    // Builds each dialog without a modal loop, brings one page after another to the front and has
    // Photograph write it to the folder named on the command line. The global application object
    // is filled with sample data before the configuration dialog is created, so that its pages
    // have something to show. Failures are counted and not fatal, so one bad picture does not stop
    // the rest; only a dialog that cannot be created ends its own run early. The count is finally
    // reduced to the exit status.
    theApp.m_config.m_bConsole = 1;
    theApp.m_bSessionLoggingCapable = 1;
    theApp.m_strEngineVersion = "8.2.0.14";
    theApp.m_nBasesRecords = 271828;
    theApp.m_basesDate = COleDateTime(45000.0);
    theApp.m_config.m_strEngineFolder = "C:\\Program Files\\Veltrane\\Plugins\\bin\\";
    theApp.m_config.m_strBasesFolder = "C:\\Program Files\\Veltrane\\Plugins\\bin\\Bases\\";
    // Custom mode enables the Advanced button on the Settings page, and heuristics enable the
    // level list, so the picture shows both in use.
    theApp.m_config.m_actions[ACT_MODE] = VIRAL_CUSTOM;
    theApp.m_config.m_bScanHeuristic = 1;
    theApp.m_config.m_nHeuristicLevel = 0x4000;
    // Appends a copy to the configuration's list, so the overrides keep the order of the calls
    // below.
    auto addOverride = [](const char* pszText, int nType, int nComparison, BYTE bEnabled) {
        COverride o;
        o.m_strLocation = pszText;
        o.m_nType = nType;
        o.m_nComparison = nComparison;
        o.m_bEnabled = bEnabled;
        theApp.m_config.m_overrides.push_back(o);
    };
    addOverride("windowsupdate.example", OVERRIDE_SITE_NAME, COMPARE_ENDS_WITH, 1);
    addOverride("video/", OVERRIDE_CONTENT_TYPE, COMPARE_STARTS_WITH, 1);
    addOverride(".iso", OVERRIDE_FILE_NAME, COMPARE_ENDS_WITH, 0);
    g_userList.Add("staff", "Everyone on the staff", 1, 1, 0, 0);
    g_userList.Add("admins", "Administrators", 1, 0, 0, 0);
    g_userList.Add("alice", "Alice Example", 0, 1, 0, 0);
    g_userList.Add("bob", "", 0, 0, 0, 0);
    theApp.m_config.m_bApplyToAllUsers = 0;
}

// Returns the number of failed pictures, 0 when all were written. The dialogs are made and
// destroyed one after another.
int PhotographConfigurationDialog(const char* pszFolder) {
    BecomeConsoleWithReadyEngine();
    CPluginConfigDlg dialog(nullptr);
    if (!dialog.Create(IDD_CONFIG)) {
        std::fprintf(stderr, "console_screenshots: the configuration dialog cannot be created\n");
        // Counts as a single failure, although none of the later pictures is attempted.
        return 1;
    }
    int failures = 0;
    for (int i = 0; i < static_cast<int>(dialog.m_sheet.m_pages.size()); ++i) {
        dialog.m_sheet.SetActivePage(i);
        CString name;
        // Page indexes start at 0 and file names at 1, so the first page becomes config-1-Info.
        name.Format("config-%d-%s", i + 1, dialog.m_sheet.GetPage(i)->m_strCaption.GetString());
        if (!Photograph(dialog.m_hWnd, pszFolder, name)) ++failures;
    }
    dialog.DestroyWindow();

    // The virus-list pages are added only for names the plug-in itself never fills in.
    theApp.m_virusLists[0] = {"EICAR-Test-File", "Zeta.B", "W32.Sample.A"};
    // A second dialog is needed because the first was created while the list was empty and
    // therefore has no virus-list pages to activate.
    CPluginConfigDlg withLists(nullptr);
    // The steps depend on each other and stop at the first that fails, so this block adds at most
    // one failure.
    if (!withLists.Create(IDD_CONFIG) || !withLists.m_sheet.SetActivePage(&withLists.m_pageVirusLists[0]) ||
        !Photograph(withLists.m_hWnd, pszFolder, "config-virus-list"))
        ++failures;
    withLists.DestroyWindow();
    // The list is global; emptying it gives back the state from before this picture.
    theApp.m_virusLists[0].clear();

    CAdvancedResponseDlg advanced(nullptr);
    // The dialog's members are filled before Create so that the lists open with these entries.
    // Each row of the table ties a member to its action slot, and the stored action is turned into
    // a list index on the way.
    for (const CAdvancedResponseDlg::Row& row : CAdvancedResponseDlg::kRows)
        advanced.*row.pMember = ResponseActionToIndex(theApp.m_config.m_actions[row.nSlot]);
    if (!advanced.Create(IDD_ADVANCED_RESPONSE) || !Photograph(advanced.m_hWnd, pszFolder, "advanced-response"))
        ++failures;
    advanced.DestroyWindow();

    CEditOverrideDlg edit(OVERRIDE_SITE_NAME, COMPARE_ENDS_WITH, "windowsupdate.example", nullptr);
    if (!edit.Create(IDD_EDIT_OVERRIDE) || !Photograph(edit.m_hWnd, pszFolder, "edit-override")) ++failures;
    edit.DestroyWindow();
    return failures;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: console_screenshots FOLDER\n");
        // Status 2 marks wrong usage and keeps it apart from 1, a picture or dialog that failed.
        return 2;
    }
    CTestSheetDialog dialog;
    if (!dialog.Create(IDD_TEST_SHEET)) {
        std::fprintf(stderr, "console_screenshots: the dialog cannot be created\n");
        return 1;
    }
    int failures = 0;
    for (int i = 0; i < static_cast<int>(dialog.m_sheet.m_pages.size()); ++i) {
        dialog.m_sheet.SetActivePage(i);
        CString name;
        name.Format("sheet-%d-%s", i + 1, dialog.m_sheet.GetPage(i)->m_strCaption.GetString());
        if (!Photograph(dialog.m_hWnd, argv[1], name)) ++failures;
    }
    dialog.DestroyWindow();
    // Runs even when pictures of the test sheet failed, so a single run yields as many files as it
    // can.
    failures += PhotographConfigurationDialog(argv[1]);
    // Any number of failures becomes 1.
    return failures ? 1 : 0;
}
