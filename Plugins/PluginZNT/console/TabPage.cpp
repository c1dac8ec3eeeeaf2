#include "Plugins/PluginZNT/console/TabPage.h"

#include "framework/WinApp.h"

IMPLEMENT_DYNAMIC(CTabPage, CDialog)

BEGIN_MESSAGE_MAP(CTabPage, CDialog)
    ON_WM_NCCREATE()
    ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {
bool KeyDown(int nVirtKey) { return ::GetAsyncKeyState(nVirtKey) < 0; }
}  // namespace

CTabPage::CTabPage(UINT nTemplateId, int nImage, UINT nCaptionId)
    : m_nImage(nImage), m_nTemplateId(static_cast<int>(nTemplateId)) {
    SetTemplate(nTemplateId, nCaptionId);
}

void CTabPage::SetTemplate(UINT nTemplateId, UINT nCaptionId) {
    m_lpszTemplateName = MAKEINTRESOURCEA(nTemplateId);
    if (nCaptionId)
        m_strCaption.LoadString(nCaptionId, AfxGetInstanceHandle());
    else
        LoadCaptionFromTemplate();
}

void CTabPage::LoadCaptionFromTemplate() {
    CDialogTemplate dialogTemplate = CDialogTemplate::Load(AfxGetInstanceHandle(), m_lpszTemplateName);
    if (dialogTemplate.IsValid()) m_strCaption = dialogTemplate.GetTitle();
}

BOOL CTabPage::CreateFromTemplate() { return Create(m_lpszTemplateName, m_pParentWnd); }

BOOL CTabPage::CreatePage() { return m_hWnd ? TRUE : CreateFromTemplate(); }

BOOL CTabPage::OnNcCreate(CREATESTRUCTA* pCreate) {
    ModifyStyle(WS_CAPTION, WS_GROUP | WS_TABSTOP);
    ModifyStyleEx(WS_EX_WINDOWEDGE, 0, SWP_FRAMECHANGED);
    return CDialog::OnNcCreate(pCreate);
}

int CTabPage::OnCreate(CREATESTRUCTA* pCreate) {
    if (CDialog::OnCreate(pCreate) == -1) return -1;
    RECT rc;
    GetWindowRect(&rc);
    SetWindowPos(nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top - ::GetSystemMetrics(SM_CYCAPTION),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

HWND CTabPage::GetLastTabStop() const {
    HWND hLast = nullptr;
    for (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        DWORD style = static_cast<DWORD>(::GetWindowLongA(hChild, GWL_STYLE));
        if ((style & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) == (WS_TABSTOP | WS_VISIBLE)) hLast = hChild;
    }
    return hLast;
}

BOOL CTabPage::PreTranslateMessage(MSG* pMsg) {
    if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
    if (pMsg->message == WM_KEYDOWN) {
        bool shift = KeyDown(VK_SHIFT);
        if (KeyDown(VK_CONTROL)) {
            // The keys of a tab-control host: arrows to the parent change the tab.
            WPARAM arrow = 0;
            if (pMsg->wParam == VK_TAB || pMsg->wParam == VK_NEXT) arrow = shift ? VK_LEFT : VK_RIGHT;
            if (pMsg->wParam == VK_PRIOR) arrow = VK_LEFT;
            if (arrow) {
                if (HWND hParent = GetParent()) ::PostMessageA(hParent, WM_KEYDOWN, arrow, pMsg->lParam);
                return TRUE;
            }
        } else if (pMsg->wParam == VK_TAB && !shift) {
            HWND hParent = GetParent();
            HWND hGrandParent = hParent ? ::GetParent(hParent) : nullptr;
            HWND hLast = GetLastTabStop();
            if (hLast && ::GetFocus() == hLast && hGrandParent) {
                // The dialog's own focus handling takes the focus out of the page.
                ::PostMessageA(hGrandParent, WM_SETFOCUS, reinterpret_cast<WPARAM>(m_hWnd), 0);
                return TRUE;
            }
        }
    }
    return PreTranslateInput(pMsg);
}

BOOL CTabPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Enter and Escape inside the page confirm or cancel the dialog above the page host.
    if (wParam == IDOK || wParam == IDCANCEL) {
        HWND hParent = GetParent();
        HWND hGrandParent = hParent ? ::GetParent(hParent) : nullptr;
        if (hGrandParent) ::SendMessageA(hGrandParent, WM_COMMAND, wParam, lParam);
    }
    return CDialog::OnCommand(wParam, lParam);
}
