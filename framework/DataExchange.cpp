#include "framework/DataExchange.h"

#include <cerrno>
#include <cstdlib>

#include "framework/Wnd.h"
#include "framework/WinApp.h"

namespace {
const char* MessageCaption() {
    CWinApp* pApp = AfxGetApp();
    return pApp && !pApp->m_strAppName.IsEmpty() ? pApp->m_strAppName.GetString() : "Error";
}

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// Digits with an optional sign (when allowed) and blanks around them; nothing else.
bool ParseNumber(const CString& text, bool allowSign, long long minimum, long long maximum, long long* pValue) {
    const char* p = text.GetString();
    while (IsBlank(*p)) ++p;
    if (!allowSign && (*p == '-' || *p == '+')) return false;
    if ((*p == '-' || *p == '+') ? !(p[1] >= '0' && p[1] <= '9') : !(*p >= '0' && *p <= '9')) return false;
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(p, &end, 10);
    if (errno == ERANGE) return false;
    while (IsBlank(*end)) ++end;
    if (*end || value < minimum || value > maximum) return false;
    *pValue = value;
    return true;
}

template <typename T>
void ExchangeNumber(CDataExchange* pDX, int nIDC, T& value, bool allowSign, long long minimum, long long maximum,
                    const char* pszLoadFormat, const char* pszError) {
    HWND hControl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        long long parsed = 0;
        if (!ParseNumber(CWnd(hControl).GetWindowText(), allowSign, minimum, maximum, &parsed))
            pDX->FailWithMessage(pszError);
        value = static_cast<T>(parsed);
    } else {
        CString text;
        text.Format(pszLoadFormat, value);
        ::SetWindowTextA(hControl, text);
    }
}

const char kIntegerError[] = "Please enter an integer.";
const char kUnsignedError[] = "Please enter a positive integer.";
}  // namespace

HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND hControl = m_pDlgWnd->GetDlgItem(nIDC);
    if (!hControl) throw CUserException();
    m_hWndLastControl = hControl;
    m_bEditLastControl = false;
    return hControl;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    HWND hControl = PrepareCtrl(nIDC);
    m_bEditLastControl = true;
    return hControl;
}

void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_hWndLastControl) {
        ::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl) ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    throw CUserException();
}

void CDataExchange::FailWithMessage(const char* pszText) {
    ::MessageBoxA(m_pDlgWnd->m_hWnd, pszText, MessageCaption(), MB_OK | MB_ICONEXCLAMATION);
    Fail();
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND hControl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = CWnd(hControl).GetWindowText();
    else
        ::SetWindowTextA(hControl, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    ExchangeNumber(pDX, nIDC, value, true, INT32_MIN, INT32_MAX, "%d", kIntegerError);
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value) {
    ExchangeNumber(pDX, nIDC, value, true, INT32_MIN, INT32_MAX, "%ld", kIntegerError);
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    ExchangeNumber(pDX, nIDC, value, false, 0, UINT32_MAX, "%u", kUnsignedError);
}

void DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value) {
    ExchangeNumber(pDX, nIDC, value, false, 0, UINT32_MAX, "%lu", kUnsignedError);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND hControl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(hControl, BM_GETCHECK, 0, 0));
    else
        ::SendMessageA(hControl, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    HWND hControl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) value = -1;
    int index = 0;
    do {
        if (::SendMessageA(hControl, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
            if (pDX->m_bSaveAndValidate) {
                if (::SendMessageA(hControl, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
            } else {
                ::SendMessageA(hControl, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            ++index;
        }
        hControl = ::GetWindow(hControl, GW_HWNDNEXT);
    } while (hControl && !(::GetWindowLongA(hControl, GWL_STYLE) & WS_GROUP));
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& value) {
    HWND hControl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(hControl, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(hControl, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    if (rControl.m_hWnd) return;
    HWND hControl = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(hControl)) pDX->Fail();
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
    HWND hControl = pDX->m_hWndLastControl;
    if (pDX->m_bSaveAndValidate) {
        if (value.GetLength() <= nChars) return;
        CString text;
        text.Format("Please enter no more than %d characters.", nChars);
        pDX->FailWithMessage(text);
    }
    if (!hControl) return;
    char className[16] = "";
    ::GetClassNameA(hControl, className, sizeof className);
    UINT limitMessage = ::lstrcmpiA(className, "ComboBox") == 0 ? CB_LIMITTEXT : EM_LIMITTEXT;
    ::SendMessageA(hControl, limitMessage, static_cast<WPARAM>(nChars), 0);
}
