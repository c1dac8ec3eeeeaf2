// The framework tests' form: every kind of exchange on one extended template.
#pragma once

#include "framework/Controls.h"
#include "framework/DataExchange.h"
#include "framework/Dialog.h"
#include "res/FrameworkTestIds.h"

class CFormDialog : public CDialog {
public:
    CFormDialog() : CDialog(IDD_FORM) {}

    int m_nNumber = 42;
    CString m_strName = "name";
    int m_nCheck = 1;
    int m_nFormat = 1;
    int m_nType = 2;
    int m_nMaxName = 0;  // DDV_MaxChars on the name when not 0
    CComboBox m_format;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, IDC_FORMAT, m_format);
        DDX_Text(pDX, IDC_NUMBER, m_nNumber);
        DDX_Text(pDX, IDC_NAME, m_strName);
        if (m_nMaxName) DDV_MaxChars(pDX, m_strName, m_nMaxName);
        DDX_Check(pDX, IDC_CHECK, m_nCheck);
        DDX_CBIndex(pDX, IDC_FORMAT, m_nFormat);
        DDX_Radio(pDX, IDC_TYPE_CONTENT, m_nType);
    }
};
