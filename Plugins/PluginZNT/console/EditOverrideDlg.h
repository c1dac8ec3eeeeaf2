// CEditOverrideDlg: the modal "Edit Override" dialog for one scanning-rule override:
// its type (three radios), its comparison and its text.
#pragma once

#include "framework/Controls.h"
#include "framework/Dialog.h"

// The text edit: a letter typed into it becomes lower case; the text it is loaded with,
// and pasted text, keep theirs.
class CTypedLowerCaseEdit : public CEdit {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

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
    CTypedLowerCaseEdit m_editText;
    CString m_strText;
    int m_nTypeRadio;  // -1 for none
    int m_nComparison;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // OK's state follows the text alone: reading every control would check the text's
    // length, and a stored text over the limit would be refused at each key.
    void OnChangeText();
    // Reads the radio only, for the same reason.
    void OnTypeClicked();

    // The first entry whose code is the comparison; none selected when no entry has it.
    void SelectComparison(int nComparison) const;
    // The selected entry's code; 2 (ends with) when none is selected.
    int GetSelectedComparison() const;

    DECLARE_MESSAGE_MAP()

private:
    // The loading exchange sets the text, which raises EN_CHANGE: only the user's changes
    // decide OK's state (a rule stored empty can be confirmed as it is), and reading the
    // radio then would take one that is not loaded yet.
    bool m_bInitialised = false;
};
