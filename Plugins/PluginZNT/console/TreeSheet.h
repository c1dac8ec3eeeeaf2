// CTreeSheet: the page host. It takes over a placeholder control of its dialog and
// divides it into the navigator (a "Configuration" bar over the tree of pages) and the
// page pane (a caption band over the active page).
// The sheet destroys the windows of pages it removes; its own goes with its dialog.
#pragma once

#include <windows.h>

#include <vector>

#include "framework/ImageList.h"
#include "framework/UniqueHandle.h"
#include "framework/Wnd.h"
#include "Plugins/PluginZNT/console/SheetTreeCtrl.h"
#include "Plugins/PluginZNT/console/TabPage.h"

class CTreeSheet : public CWnd {
public:
    CTreeSheet();
    ~CTreeSheet() override;

    BOOL SetImageList(CImageList* pImageList);

    // Each form appends the page and creates its window under the sheet, then adds its
    // navigator item; null when there is no item (no page, no tree, no parent item).
    HTREEITEM AddPage(CTabPage* pPage);
    HTREEITEM AddPage(const char* pszCaption, int nImage, CTabPage* pPage);
    HTREEITEM AddPage(CTabPage* pParentPage, CTabPage* pPage, bool bExpand);
    HTREEITEM AddPage(HTREEITEM hParentItem, CTabPage* pPage, bool bExpand);

    CTabPage* GetPage(int nIndex) const;  // null outside the pages
    int GetPageIndex(const CTabPage* pPage) const;  // -1 when absent
    int GetActiveIndex() const { return m_nActivePage; }
    // The previous index; an index outside the pages stores nothing and gives -1.
    int SetActiveIndex(int nIndex);
    // The active page, else the first page; null without pages.
    CTabPage* GetActivePage() const;
    // Validates and hides the page being left, shows the target; false when the target
    // cannot be created or the page being left refuses.
    bool SetActivePage(int nIndex);
    bool SetActivePage(CTabPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }
    // The next page (from the last, the first) or the previous one (from the first, the last).
    bool ActivateNeighbourPage(bool bPrevious);

    HTREEITEM FindItem(HTREEITEM hStart, const CTabPage* pPage) const;
    HTREEITEM FindPageItem(const CTabPage* pPage) const;
    void SelectPageItem(const CTabPage* pPage) const;

    // Item text, window text and caption; the caption band changes at the next activation.
    void SetPageTitle(CTabPage* pPage, const char* pszText);
    void SetPageTitle(int nIndex, const char* pszText);
    void RemovePage(CTabPage* pPage);
    void RemovePage(int nIndex);

    BOOL PreTranslateMessage(MSG* pMsg) override;

    using GradientFillProc = BOOL(WINAPI*)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);

    CSheetTreeCtrl m_tree;
    std::vector<CTabPage*> m_pages;
    int m_nActivePage = -1;
    GradientFillProc m_pfnGradientFill = nullptr;
    COLORREF m_crBandFrom;
    COLORREF m_crBandTo;
    COLORREF m_crBandText;
    COLORREF m_crBarFrom;
    COLORREF m_crBarTo;
    COLORREF m_crBarText;
    CUniqueModule m_hMsimg32;
    CString m_strBandCaption;
    int m_nNavigatorWidth = -1;  // -1: a third of the client width

protected:
    void PreSubclassWindow() override;
    void OnPaint();

    DECLARE_MESSAGE_MAP()

private:
    int NavigatorEdge(const RECT& rcClient) const;
    bool GetPageRect(RECT* pRect) const;
    HTREEITEM InsertPageItem(HTREEITEM hParent, const char* pszCaption, int nImage, CTabPage* pPage) const;
    void AttachPage(CTabPage* pPage);
    void FillBand(HDC hDC, const RECT& rc, COLORREF crFrom, COLORREF crTo) const;
};
