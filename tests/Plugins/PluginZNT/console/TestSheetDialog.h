// The console tests' own sheet dialog with three pages: General (a classic template),
// Choices (an extended one) and Details (empty caption, a child of General).
#pragma once

#include "Plugins/PluginZNT/console/PluginPage.h"
#include "Plugins/PluginZNT/console/TreeSheetDialog.h"
#include "framework/DataExchange.h"
#include "res/ConsoleTestIds.h"

// Supplies real windows for the sheet tests to drive. Every page keeps its values in public
// members that DoDataExchange ties to controls, and Apply runs that exchange from controls to
// members, giving false when it fails, which is how a page refuses to be left. General also counts
// the callbacks it receives, so a test can tell whether one came. The dialog holds sheet, image
// list and pages as members and hands its sheet out through GetPageHost.
class CGeneralPage : public CPluginPage {
public:
    CGeneralPage() : CPluginPage(IDD_PAGE_GENERAL) { m_nImage = 0; }
    bool Apply() override { return UpdateData(TRUE) != FALSE; }
    void OnPageActivate() override { ++m_nActivations; }
    void OnPageDeactivate() override { ++m_nDeactivations; }
    void OnNavigatorDblClk() override { ++m_nDoubleClicks; }

    int m_nRetries = 3;
    CString m_strServer = "proxy.example";
    int m_bEnabled = 1;
    int m_nActivations = 0;
    int m_nDeactivations = 0;
    int m_nDoubleClicks = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, IDC_RETRIES, m_nRetries);
        DDX_Text(pDX, IDC_SERVER, m_strServer);
        DDX_Check(pDX, IDC_ENABLED, m_bEnabled);
    }
};

class CChoicesPage : public CPluginPage {
public:
    CChoicesPage() : CPluginPage(IDD_PAGE_CHOICES) { m_nImage = 1; }
    bool Apply() override { return UpdateData(TRUE) != FALSE; }

    int m_nFormat = 1;
    int m_nType = 2;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        // The member is the selected position, as CB_GETCURSEL counts it, so 0 is the first entry.
        DDX_CBIndex(pDX, IDC_FORMAT, m_nFormat);
        DDX_Radio(pDX, IDC_TYPE_CONTENT, m_nType);
    }
};

class CDetailsPage : public CPluginPage {
public:
    CDetailsPage() : CPluginPage(IDD_PAGE_DETAILS) {}
    bool Apply() override { return UpdateData(TRUE) != FALSE; }

    CString m_strNote = "Notes go here.";

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_NOTE, m_strNote); }
};

class CTestSheetDialog : public CTreeSheetDialog {
public:
    // nNavigatorWidth in pixels, -1 for a third of the sheet; without images the
    // navigator has no image list.
    explicit CTestSheetDialog(int nNavigatorWidth = 120, bool bImages = true);
    ~CTestSheetDialog() override;

    CTreeSheet* GetPageHost() override { return &m_sheet; }

    // Members are destroyed in reverse order, pages first and the sheet last, and the destructor
    // body runs before them all. Work that needs sheet and pages alive together belongs in that
    // body.
    CTreeSheet m_sheet;
    CImageList m_imageList;
    CGeneralPage m_general;
    CChoicesPage m_choices;
    CDetailsPage m_details;
    int m_nNavigatorWidth;
    bool m_bImages;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};
