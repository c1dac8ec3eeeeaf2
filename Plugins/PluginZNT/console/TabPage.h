// CTabPage: a modeless child dialog shown by a page host, with its caption from its
// template or the string table, no caption bar, and its keys and commands forwarded up.
// Its window goes when the sheet removes the page, or with the object (~CDialog).
#pragma once

#include "framework/Dialog.h"

class CTabPage : public CDialog {
    DECLARE_DYNAMIC(CTabPage)
public:
    // The caption from the string nCaptionId, or from the template's title when it is 0.
    CTabPage(UINT nTemplateId, int nImage, UINT nCaptionId);
    ~CTabPage() override = default;

    void SetTemplate(UINT nTemplateId, UINT nCaptionId);
    // The title of the page's template (both layouts); the caption stays as it is
    // when the module has no such template.
    void LoadCaptionFromTemplate();
    // The modeless window; its parent is the stored one, by default none (the page host
    // re-parents it). False when no window was created.
    BOOL CreateFromTemplate();

    // Called by the page host after the page became active, and before it is hidden.
    virtual void OnPageActivate() {}
    virtual void OnPageDeactivate() {}
    // True when the window exists or could be created.
    virtual BOOL CreatePage();
    virtual void OnNavigatorDblClk() {}
    // Strip the caption bar while the window is created.
    virtual BOOL OnNcCreate(CREATESTRUCTA* pCreate);
    virtual int OnCreate(CREATESTRUCTA* pCreate);

    // The last direct child, in child-list order, that is enabled, visible and a tab stop; null for none.
    HWND GetLastTabStop() const;

    BOOL PreTranslateMessage(MSG* pMsg) override;

    CString m_strCaption;
    int m_nImage;        // the navigator icon; -1 for none
    int m_nTemplateId;   // also the page's help id

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // A page never ends itself.
    void OnOK() override {}
    void OnCancel() override {}

    DECLARE_MESSAGE_MAP()
};
