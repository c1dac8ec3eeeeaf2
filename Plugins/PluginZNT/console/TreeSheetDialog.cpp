#include "Plugins/PluginZNT/console/TreeSheetDialog.h"

#include "framework/WinApp.h"

BEGIN_MESSAGE_MAP(CTreeSheetDialog, CDialog)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

BOOL CTreeSheetDialog::PreTranslateMessage(MSG* pMsg) {
    if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB) {
        CTreeSheet* pSheet = GetPageHost();
        if (::GetAsyncKeyState(VK_CONTROL) < 0) {
            if (pSheet) pSheet->ActivateNeighbourPage(::GetAsyncKeyState(VK_SHIFT) < 0);
            return TRUE;
        }
        if (CTabPage* pPage = pSheet ? pSheet->GetActivePage() : nullptr) {
            pPage->SetFocus();  // the page's dialog handling focuses its default control
            return TRUE;
        }
    }
    return PreTranslateInput(pMsg);
}

BOOL CTreeSheetDialog::OnHelpInfo(HELPINFO*) {
    CWinApp* pApp = AfxGetApp();
    CTreeSheet* pSheet = GetPageHost();
    CTabPage* pPage = pSheet ? pSheet->GetActivePage() : nullptr;
    if (pPage && pApp) {
        pApp->WinHelp(static_cast<DWORD>(pPage->m_nTemplateId) + kResourceHelpBase, HELP_CONTEXT);
        return TRUE;
    }
    if (m_nHelpId && pApp) pApp->WinHelp(m_nHelpId + kResourceHelpBase, HELP_CONTEXT);
    return FALSE;
}
