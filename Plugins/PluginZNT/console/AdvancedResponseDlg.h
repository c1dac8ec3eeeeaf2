// CAdvancedResponseDlg: the action for each result kind, used in the custom virus
// handling mode; one drop-down list per result kind.
#pragma once

#include "framework/Dialog.h"

class CAdvancedResponseDlg : public CDialog {
public:
    explicit CAdvancedResponseDlg(CWnd* pParentWnd = nullptr);

    // A row of the dialog: its member, its list and the action slot it edits.
    struct Row {
        int CAdvancedResponseDlg::*pMember;
        int nControlId;
        int nSlot;
    };
    // In member order, which is also the order of the data exchange.
    static const Row kRows[11];

    // Combo indexes, each the action itself (0 quarantine, 1 discard, 2 pass on); -1 for none.
    int m_nAccessDenied = -1;
    int m_nCancelled = -1;
    int m_nCleaned = -1;
    int m_nCorrupted = -1;
    int m_nInfected = -1;
    int m_nNotScanned = -1;
    int m_nSkipped = -1;
    int m_nSuspicious = -1;
    int m_nPasswordProtected = -1;
    int m_nUnexpectedFailure = -1;
    int m_nUnknown = -1;

protected:
    // The framework's initialisation fills the lists from the template's item lists before
    // this shows the members.
    void DoDataExchange(CDataExchange* pDX) override;
    // Stays open when the lists cannot be read.
    void OnOkButton();
    void OnHelp();

    DECLARE_MESSAGE_MAP()
};
