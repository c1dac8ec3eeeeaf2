// CEditOverrideDlg: the modal "Edit Override" dialog for one scanning-rule override:
// its type (three radios), its comparison and its text.
#pragma once

#include "framework/Controls.h"
#include "framework/Dialog.h"

class CEditOverrideDlg : public CDialog {
public:
    CEditOverrideDlg(int nType, int nComparison, const CString& strText, CWnd* pParentWnd);

    // Type code 2 is radio 0, 1 is radio 1, any other code radio 2; and back, where
    // an index other than 0 and 1 (-1 among them) gives type 0.
    static int RadioFromType(int nType);
    static int TypeFromRadio(int nRadio);

    int GetType() const { return TypeFromRadio(m_nTypeRadio); }
    int GetComparison() const { return m_nComparison; }
    const CString& GetText() const { return m_strText; }

    CComboBox m_comboComparison;
    CString m_strText;
    int m_nTypeRadio;  // -1 for none
    int m_nComparison;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnChangeText();
    void OnTypeClicked();

    // The first entry whose code is the comparison; none selected when no entry has it.
    void SelectComparison(int nComparison) const;
    // The selected entry's code; 2 (ends with) when none is selected.
    int GetSelectedComparison() const;

    DECLARE_MESSAGE_MAP()

private:
    // The loading exchange sets the text, which raises EN_CHANGE: reading the controls
    // then would take the radio that is not loaded yet.
    bool m_bInitialised = false;
};
