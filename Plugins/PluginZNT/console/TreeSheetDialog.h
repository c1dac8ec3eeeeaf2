// CTreeSheetDialog: the dialog that hosts a tree sheet: Ctrl+Tab through the pages, Tab
// into the active page and F1 help for it.
#pragma once

#include "framework/Dialog.h"
#include "Plugins/PluginZNT/console/TreeSheet.h"

class CTreeSheetDialog : public CDialog {
public:
    explicit CTreeSheetDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr) : CDialog(nIDTemplate, pParentWnd) {}
    ~CTreeSheetDialog() override = default;

    virtual CTreeSheet* GetPageHost() = 0;

    BOOL PreTranslateMessage(MSG* pMsg) override;

    UINT m_nHelpId = 0;  // the dialog's own help id; 0 for none

protected:
    BOOL OnHelpInfo(HELPINFO* pInfo);

    DECLARE_MESSAGE_MAP()
};
