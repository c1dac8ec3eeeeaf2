// CDialog: modal and modeless dialogs from the module's own templates, with data exchange.
// DoModal destroys its window before it returns; ~CDialog destroys a modeless one still open.
#pragma once

#include <windows.h>

#include "framework/DialogTemplate.h"
#include "framework/Wnd.h"

class CDataExchange;

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    // A modeless window that is still open is destroyed with its object.
    ~CDialog() override;

    // Runs the dialog in the framework's own modal loop; the EndDialog result, or -1
    // when the window could not be created. The parent's top-level window (the parent
    // itself, or the dialog a child window stands in) owns the dialog and is disabled
    // meanwhile; without a parent nothing is disabled.
    virtual INT_PTR DoModal();
    // Creates the modeless window; false when the template is missing or creation fails.
    BOOL Create(const char* pszTemplateName, CWnd* pParentWnd = nullptr);
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr) {
        return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd);
    }
    void EndDialog(int nResult);

    // Runs DoDataExchange; false when an exchange failed (it has told the user).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // Gives the dialog-message processing of the dialog (IsDialogMessage) keyboard and mouse input.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    // After the template's item lists are in their controls: the members into the controls.
    virtual BOOL OnInitDialog();
    // Reached by IDOK and IDCANCEL: the base saves the members and ends with IDOK, or ends with IDCANCEL.
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange*) {}

    BOOL PreTranslateInput(MSG* pMsg);

    const char* m_lpszTemplateName = nullptr;  // an integer resource name
    CWnd* m_pParentWnd = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    BOOL CreateFromTemplate();
    void FillTemplateItemLists() const;
    void RunModalLoop();

    CDialogTemplate m_template;
    bool m_bModal = false;
    bool m_bEndModal = false;
    int m_nModalResult = -1;
};
