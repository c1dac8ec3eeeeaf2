// A sheet dialog of the tests' own, on the configuration dialog's template, with the
// Custom responses and Updates pages after a first page, confirmed as the configuration
// dialog confirms: a refusal of Updates keeps it open with Updates active.
#pragma once

#include "Plugins/PluginZNT/console/CustomResponsesPage.h"
#include "Plugins/PluginZNT/console/UpdatesPage.h"
#include "TestSheetDialog.h"

class CResponsePagesDialog : public CTreeSheetDialog {
public:
    CResponsePagesDialog();
    ~CResponsePagesDialog() override;

    CTreeSheet* GetPageHost() override { return &m_sheet; }

    CTreeSheet m_sheet;
    CImageList m_imageList;
    CGeneralPage m_general;
    CCustomResponsesPage m_pageCustomResponses;
    CUpdatesPage m_pageUpdates;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    DECLARE_MESSAGE_MAP()
};
