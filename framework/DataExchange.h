// CDataExchange and the DDX_/DDV_ helpers: members to controls and back, with the one
// place that reports a failed exchange and puts the focus on the control.
#pragma once

#include <windows.h>

#include "framework/String.h"

class CWnd;

// Ends an exchange that failed; UpdateData catches it, nothing else sees it.
class CUserException {};

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    // The control the next helper works on; a missing control fails the exchange.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Saving: the focus goes to the last control prepared (an edit's text selected); then
    // the exchange ends.
    [[noreturn]] void Fail();
    // A message box owned by the dialog, then Fail.
    [[noreturn]] void FailWithMessage(const char* pszText);

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    bool m_bEditLastControl = false;
};

// Window text as a string or as a decimal number. A number that does not parse (or is
// out of range) is reported in a message box, the focus goes to the control and the
// exchange fails with the member unchanged.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value);
// Check state: 0, 1 or 2 (indeterminate).
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// The index of the checked radio button of the group that begins with nIDC (a WS_GROUP
// control), counted in tab order up to the next WS_GROUP control; -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// The selected entry of a combo box; -1 for none.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& value);
// Routes the control's messages through rControl the first time; later calls do nothing.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// Loading: limits the last edit or combo box to nChars; saving: refuses a longer value.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
