// Views of the standard controls: button, edit, combo box and progress bar. Non-owning:
// the dialog that holds the control destroys it. Each method is the one message it sends,
// with its raw result.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "framework/Wnd.h"

class CButton : public CWnd {
public:
    using CWnd::CWnd;
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }  // BST_*
    void SetCheck(int nCheck) const { SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck)); }
};

class CEdit : public CWnd {
public:
    using CWnd::CWnd;
    void SetSel(int nStart, int nEnd) const { SendMessage(EM_SETSEL, static_cast<WPARAM>(nStart), nEnd); }
    // At the caret when nothing is selected.
    void ReplaceSel(const char* pszText, BOOL bCanUndo = FALSE) const {
        SendMessage(EM_REPLACESEL, static_cast<WPARAM>(bCanUndo), reinterpret_cast<LPARAM>(pszText));
    }
};

class CComboBox : public CWnd {
public:
    using CWnd::CWnd;
    int AddString(const char* pszText) const {  // the new index; CB_ERR or CB_ERRSPACE on failure
        return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pszText)));
    }
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }  // CB_ERR (-1) when none
    int SetCurSel(int nIndex) const { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nIndex))); }
    DWORD_PTR GetItemData(int nIndex) const {  // CB_ERR for a bad index
        return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(nIndex)));
    }
    int SetItemData(int nIndex, DWORD_PTR data) const {
        return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(data)));
    }
    CString GetLBText(int nIndex) const;  // empty for a bad index
    void ResetContent() const { SendMessage(CB_RESETCONTENT); }
};

inline CString CComboBox::GetLBText(int nIndex) const {
    CString text;
    int length = static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex)));
    if (length <= 0) return text;
    int copied = static_cast<int>(
        SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(text.GetBuffer(length))));
    text.ReleaseBuffer(copied > 0 ? copied : 0);
    return text;
}

class CProgressCtrl : public CWnd {
public:
    using CWnd::CWnd;
    void SetRange(int nLower, int nUpper) const { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper); }
    int SetPos(int nPos) const { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(nPos))); }  // the old position
    int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
};
