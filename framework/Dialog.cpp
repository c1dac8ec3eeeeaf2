#include "framework/Dialog.h"

#include <commctrl.h>

#include <cstring>

#include "framework/DataExchange.h"
#include "framework/WinApp.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace {
// Templates name the common controls by class: register them before the first dialog.
void RegisterCommonControls() {
    static const bool registered = [] {
        INITCOMMONCONTROLSEX init{sizeof init, ICC_WIN95_CLASSES};
        return ::InitCommonControlsEx(&init) != FALSE;
    }();
    (void)registered;
}
}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        HWND hWnd = UnsubclassWindow();
        ::DestroyWindow(hWnd);
    }
}

BOOL CDialog::Create(const char* pszTemplateName, CWnd* pParentWnd) {
    m_lpszTemplateName = pszTemplateName;
    m_pParentWnd = pParentWnd;
    m_bModal = false;
    return CreateFromTemplate();
}

BOOL CDialog::CreateFromTemplate() {
    if (m_hWnd) return FALSE;
    RegisterCommonControls();
    HINSTANCE hInstance = AfxGetInstanceHandle();
    m_template = CDialogTemplate::Load(hInstance, m_lpszTemplateName);
    if (!m_template.IsValid()) return FALSE;
    HWND hWndParent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    // A child window needs a parent: without one it starts under the desktop until
    // its owner re-parents it.
    if (!hWndParent && (m_template.GetStyle() & WS_CHILD)) hWndParent = ::GetDesktopWindow();
    HWND hWnd;
    {
        CWndCreationScope scope(this);
        hWnd = ::CreateDialogIndirectParamA(hInstance, m_template.Get(), hWndParent, &DialogProc, 0);
    }
    return hWnd != nullptr;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    auto* pDialog = static_cast<CDialog*>(FromHandlePermanent(hWnd));
    if (!pDialog) return TRUE;
    try {
        pDialog->FillTemplateItemLists();
        return pDialog->OnInitDialog();
    } catch (...) {
        return TRUE;
    }
}

void CDialog::FillTemplateItemLists() const {
    // Resource compilers keep the initial entries of combo and list boxes in a DLGINIT
    // resource named like the dialog: records of { WORD control id, WORD message, DWORD
    // length, the text with its zero }, closed by a WORD 0. The message is the 16-bit
    // CB_ADDSTRING (0x0403) or LB_ADDSTRING (0x0401).
    HINSTANCE hInstance = AfxGetInstanceHandle();
    HRSRC hResource = ::FindResourceA(hInstance, m_lpszTemplateName, MAKEINTRESOURCEA(240));
    HGLOBAL hData = hResource ? ::LoadResource(hInstance, hResource) : nullptr;
    const BYTE* p = hData ? static_cast<const BYTE*>(::LockResource(hData)) : nullptr;
    if (!p) return;
    const BYTE* end = p + ::SizeofResource(hInstance, hResource);
    struct Record {
        WORD id;
        WORD message;
        DWORD length;
    };
    while (end - p >= static_cast<ptrdiff_t>(sizeof(Record))) {
        Record r;
        memcpy(&r, p, sizeof r);
        p += sizeof r;
        if (r.id == 0 || r.length > static_cast<DWORD>(end - p)) break;
        UINT message = r.message == 0x0403 ? CB_ADDSTRING : r.message == 0x0401 ? LB_ADDSTRING : 0;
        const char* text = reinterpret_cast<const char*>(p);
        CString entry(text, static_cast<int>(strnlen(text, r.length)));
        if (message) ::SendDlgItemMessageA(m_hWnd, r.id, message, 0, reinterpret_cast<LPARAM>(entry.GetString()));
        p += r.length;
    }
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    if (!m_hWnd) return FALSE;
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

void CDialog::EndDialog(int nResult) {
    if (m_bModal) {
        m_nModalResult = nResult;
        m_bEndModal = true;
        ::PostMessageA(m_hWnd, WM_NULL, 0, 0);  // wakes the loop
    } else if (m_hWnd) {
        ::EndDialog(m_hWnd, nResult);
    }
}

INT_PTR CDialog::DoModal() {
    // A child window given as parent stands for its top-level window, as DialogBox takes
    // it: that window owns the dialog and is the one disabled while it runs.
    HWND hWndOwner = m_pParentWnd && m_pParentWnd->m_hWnd ? ::GetAncestor(m_pParentWnd->m_hWnd, GA_ROOT) : nullptr;
    bool reenableOwner = hWndOwner && ::IsWindowEnabled(hWndOwner);
    m_bModal = true;
    m_bEndModal = false;
    m_nModalResult = -1;
    if (reenableOwner) ::EnableWindow(hWndOwner, FALSE);
    if (CreateFromTemplate()) {
        if (!m_bEndModal) ShowWindow(SW_SHOWNORMAL);
        RunModalLoop();
    }
    if (reenableOwner) ::EnableWindow(hWndOwner, TRUE);
    if (m_hWnd) {
        ShowWindow(SW_HIDE);
        if (hWndOwner) ::SetActiveWindow(hWndOwner);
        ::DestroyWindow(m_hWnd);
    }
    m_bModal = false;
    return m_nModalResult;
}

void CDialog::RunModalLoop() {
    MSG msg;
    while (!m_bEndModal && m_hWnd) {
        BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop further out
            break;
        }
        if (got == -1) break;
        // The target window and each parent up to the dialog look first.
        if (!WalkPreTranslateTree(m_hWnd, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) { return PreTranslateInput(pMsg); }

BOOL CDialog::PreTranslateInput(MSG* pMsg) {
    bool input = (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
                 (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST);
    return input && m_hWnd && ::IsDialogMessageA(m_hWnd, pMsg);
}
