#include "Plugins/PluginZNT/console/EditOverrideDlg.h"

#include "Plugins/PluginZNT/res/resource.h"
#include "Plugins/PluginZNT/settings/Override.h"
#include "framework/DataExchange.h"

namespace {
const int kMaxTextChars = 200;

struct ComparisonEntry {
    const char* pszName;
    int nCode;
};
const ComparisonEntry kComparisons[] = {
    {"Equals", COMPARE_EQUALS},
    {"Starts with", COMPARE_STARTS_WITH},
    {"Ends with", COMPARE_ENDS_WITH},
    {"Contains", COMPARE_CONTAINS},
};
}  // namespace

BEGIN_MESSAGE_MAP(CEditOverrideDlg, CDialog)
    ON_EN_CHANGE(IDC_OVERRIDE_TEXT, OnChangeText)
    ON_BN_CLICKED(IDC_OVERRIDE_CONTENT_TYPE, OnTypeClicked)
    ON_BN_CLICKED(IDC_OVERRIDE_SITE_NAME, OnTypeClicked)
    ON_BN_CLICKED(IDC_OVERRIDE_FILE_NAME, OnTypeClicked)
END_MESSAGE_MAP()

LRESULT CTypedLowerCaseEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR && ::IsCharUpperA(static_cast<char>(wParam)))
        wParam = reinterpret_cast<WPARAM>(::CharLowerA(reinterpret_cast<LPSTR>(wParam & 0xFF)));
    return CEdit::WindowProc(message, wParam, lParam);
}

CEditOverrideDlg::CEditOverrideDlg(int nType, int nComparison, const CString& strText, CWnd* pParentWnd)
    : CDialog(IDD_EDIT_OVERRIDE, pParentWnd),
      m_strText(strText),
      m_nTypeRadio(RadioFromType(nType)),
      m_nComparison(nComparison) {}

int CEditOverrideDlg::RadioFromType(int nType) {
    switch (nType) {
    case OVERRIDE_CONTENT_TYPE: return 0;
    case OVERRIDE_SITE_NAME: return 1;
    default: return 2;
    }
}

int CEditOverrideDlg::TypeFromRadio(int nRadio) {
    switch (nRadio) {
    case 0: return OVERRIDE_CONTENT_TYPE;
    case 1: return OVERRIDE_SITE_NAME;
    default: return OVERRIDE_FILE_NAME;
    }
}

void CEditOverrideDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_OVERRIDE_COMPARISON, m_comboComparison);
    DDX_Control(pDX, IDC_OVERRIDE_TEXT, m_editText);
    DDX_Text(pDX, IDC_OVERRIDE_TEXT, m_strText);
    DDV_MaxChars(pDX, m_strText, kMaxTextChars);
    DDX_Radio(pDX, IDC_OVERRIDE_CONTENT_TYPE, m_nTypeRadio);
}

BOOL CEditOverrideDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    for (const ComparisonEntry& entry : kComparisons) {
        int index = m_comboComparison.AddString(entry.pszName);
        if (index >= 0) m_comboComparison.SetItemData(index, static_cast<DWORD_PTR>(entry.nCode));
    }
    SelectComparison(m_nComparison);
    m_bInitialised = true;
    return TRUE;
}

void CEditOverrideDlg::SelectComparison(int nComparison) const {
    for (int i = 0; i < m_comboComparison.GetCount(); ++i) {
        if (static_cast<int>(m_comboComparison.GetItemData(i)) == nComparison) {
            m_comboComparison.SetCurSel(i);
            return;
        }
    }
}

int CEditOverrideDlg::GetSelectedComparison() const {
    int index = m_comboComparison.GetCurSel();
    return index < 0 ? COMPARE_ENDS_WITH : static_cast<int>(m_comboComparison.GetItemData(index));
}

void CEditOverrideDlg::OnChangeText() {
    if (m_bInitialised) ::EnableWindow(GetDlgItem(IDOK), ::GetWindowTextLengthA(m_editText.m_hWnd) > 0);
}

void CEditOverrideDlg::OnTypeClicked() {
    if (!m_bInitialised) return;
    CDataExchange dx(this, TRUE);
    try {
        DDX_Radio(&dx, IDC_OVERRIDE_CONTENT_TYPE, m_nTypeRadio);
    } catch (const CUserException&) {
    }  // a radio that cannot be read is read again by OK
}

void CEditOverrideDlg::OnOK() {
    if (!UpdateData(TRUE)) {  // it has told the user; a second read would tell again
        // Only what is over the limit is selected, so that the next key does not replace
        // the whole rule.
        if (::GetWindowTextLengthA(m_editText.m_hWnd) > kMaxTextChars) m_editText.SetSel(kMaxTextChars, -1);
        return;
    }
    m_nComparison = GetSelectedComparison();
    CDialog::OnOK();
}
