#include "Plugins/PluginZNT/console/TreeSheet.h"

#include "framework/SystemLibrary.h"
#include "Plugins/PluginZNT/console/IconCache.h"

BEGIN_MESSAGE_MAP(CTreeSheet, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {
const UINT kTreeId = 0xFFFF;
const DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASLINES | TVS_DISABLEDRAGDROP |
                         TVS_SHOWSELALWAYS | TVS_NONEVENHEIGHT;
static_assert(kTreeStyle == 0x50014032, "the navigator's style");
}  // namespace

CTreeSheet::CTreeSheet()
    : m_crBandFrom(RGB(0x80, 0x80, 0x80)),
      m_crBandTo(::GetSysColor(COLOR_BTNFACE)),
      m_crBandText(::GetSysColor(COLOR_CAPTIONTEXT)),
      m_crBarFrom(::GetSysColor(COLOR_BTNFACE)),
      m_crBarTo(::GetSysColor(COLOR_BTNFACE)),
      m_crBarText(::GetSysColor(COLOR_WINDOWTEXT)) {
    m_tree.m_pSheet = this;
    m_hMsimg32.Reset(AfxLoadSystemLibrary("msimg32.dll"));
    if (m_hMsimg32)
        m_pfnGradientFill = reinterpret_cast<GradientFillProc>(
            reinterpret_cast<void*>(::GetProcAddress(m_hMsimg32.Get(), "GradientFill")));
}

CTreeSheet::~CTreeSheet() {
    m_tree.m_pSheet = nullptr;
}

void CTreeSheet::PreSubclassWindow() {
    CWnd::PreSubclassWindow();
    m_tree.CreateEx(0, WC_TREEVIEWA, nullptr, kTreeStyle, RECT{0, 0, 0, 0}, m_hWnd, kTreeId);
}

BOOL CTreeSheet::SetImageList(CImageList* pImageList) {
    m_tree.SetImageList(pImageList ? pImageList->Get() : nullptr, TVSIL_NORMAL);
    return TRUE;
}

void CTreeSheet::AttachPage(CTabPage* pPage) {
    m_pages.push_back(pPage);
    pPage->CreateFromTemplate();
    if (pPage->m_hWnd) pPage->SetParent(m_hWnd);
}

HTREEITEM CTreeSheet::InsertPageItem(HTREEITEM hParent, const char* pszCaption, int nImage, CTabPage* pPage) const {
    TVINSERTSTRUCTA insert{};
    insert.hParent = hParent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<char*>(pszCaption);
    insert.item.iImage = nImage;
    insert.item.iSelectedImage = nImage;
    HTREEITEM hItem = m_tree.InsertItem(&insert);
    if (hItem) m_tree.SetItemData(hItem, reinterpret_cast<DWORD_PTR>(pPage));
    return hItem;
}

HTREEITEM CTreeSheet::AddPage(CTabPage* pPage) {
    return pPage ? AddPage(pPage->m_strCaption, pPage->m_nImage, pPage) : nullptr;
}

HTREEITEM CTreeSheet::AddPage(const char* pszCaption, int nImage, CTabPage* pPage) {
    if (pPage) AttachPage(pPage);
    if (!m_tree.m_hWnd) return nullptr;
    return InsertPageItem(TVI_ROOT, pszCaption, nImage, pPage);
}

HTREEITEM CTreeSheet::AddPage(CTabPage* pParentPage, CTabPage* pPage, bool bExpand) {
    if (!pPage) return nullptr;
    AttachPage(pPage);
    if (!m_tree.m_hWnd) return nullptr;
    HTREEITEM hParent = m_tree.GetRootItem();
    while (hParent && reinterpret_cast<CTabPage*>(m_tree.GetItemData(hParent)) != pParentPage)
        hParent = m_tree.GetNextSiblingItem(hParent);
    if (!hParent) return nullptr;
    HTREEITEM hItem = InsertPageItem(hParent, pPage->m_strCaption, pPage->m_nImage, pPage);
    if (bExpand) m_tree.Expand(hParent, TVE_EXPAND);
    return hItem;
}

HTREEITEM CTreeSheet::AddPage(HTREEITEM hParentItem, CTabPage* pPage, bool bExpand) {
    if (!pPage) return nullptr;
    AttachPage(pPage);
    if (!m_tree.m_hWnd) return nullptr;
    HTREEITEM hItem = InsertPageItem(hParentItem, pPage->m_strCaption, pPage->m_nImage, pPage);
    if (bExpand) m_tree.Expand(hParentItem, TVE_EXPAND);
    return hItem;
}

CTabPage* CTreeSheet::GetPage(int nIndex) const {
    return nIndex >= 0 && nIndex < static_cast<int>(m_pages.size()) ? m_pages[static_cast<size_t>(nIndex)] : nullptr;
}

int CTreeSheet::GetPageIndex(const CTabPage* pPage) const {
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] == pPage) return static_cast<int>(i);
    return -1;
}

int CTreeSheet::SetActiveIndex(int nIndex) {
    if (!GetPage(nIndex)) return -1;
    int previous = m_nActivePage;
    m_nActivePage = nIndex;
    return previous;
}

CTabPage* CTreeSheet::GetActivePage() const {
    if (CTabPage* pPage = GetPage(m_nActivePage)) return pPage;
    return GetPage(0);
}

int CTreeSheet::NavigatorEdge(const RECT& rcClient) const {
    return m_nNavigatorWidth == -1 ? (rcClient.right - rcClient.left) / 3 : m_nNavigatorWidth;
}

bool CTreeSheet::GetPageRect(RECT* pRect) const {
    RECT rc;
    GetWindowRect(&rc);
    ScreenToClient(&rc);
    *pRect = RECT{NavigatorEdge(rc) + 6, rc.top + 20, rc.right, rc.bottom};
    ::InflateRect(pRect, -2, -2);
    return !::IsRectEmpty(pRect);
}

bool CTreeSheet::SetActivePage(int nIndex) {
    CTabPage* pCurrent = GetActivePage();
    if (!GetPage(nIndex)) return false;
    if (nIndex == m_nActivePage) return true;
    CTabPage* pTarget = GetPage(nIndex);
    if (!pTarget->CreatePage()) return false;
    if (pCurrent && pCurrent != pTarget && pCurrent->m_hWnd) {
        if (!pCurrent->UpdateData(TRUE)) return false;
        pCurrent->OnPageDeactivate();
        pCurrent->ShowWindow(SW_HIDE);
    }
    RECT rc;
    if (GetPageRect(&rc))
        pTarget->SetWindowPos(nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                              SWP_NOZORDER | SWP_NOACTIVATE);
    pTarget->ShowWindow(SW_SHOW);
    pTarget->EnableWindow(TRUE);
    pTarget->UpdateData(FALSE);
    m_strBandCaption = pTarget->m_strCaption;
    Invalidate(TRUE);
    pTarget->OnPageActivate();
    SetActiveIndex(nIndex);
    // The selection notification asks for the page that is now active: nothing more happens.
    HTREEITEM hItem = FindPageItem(pTarget);
    if (m_tree.m_hWnd && m_tree.GetSelectedItem() != hItem) SelectPageItem(pTarget);
    return true;
}

bool CTreeSheet::ActivateNeighbourPage(bool bPrevious) {
    int count = static_cast<int>(m_pages.size());
    if (bPrevious) return SetActivePage(m_nActivePage == 0 ? count - 1 : m_nActivePage - 1);
    return SetActivePage(m_nActivePage >= count - 1 ? 0 : m_nActivePage + 1);
}

HTREEITEM CTreeSheet::FindItem(HTREEITEM hStart, const CTabPage* pPage) const {
    if (!m_tree.m_hWnd || !hStart) return nullptr;
    for (HTREEITEM hItem = hStart; hItem; hItem = m_tree.GetNextSiblingItem(hItem)) {
        if (reinterpret_cast<const CTabPage*>(m_tree.GetItemData(hItem)) == pPage) return hItem;
        if (HTREEITEM hFound = FindItem(m_tree.GetChildItem(hItem), pPage)) return hFound;
    }
    return nullptr;
}

HTREEITEM CTreeSheet::FindPageItem(const CTabPage* pPage) const {
    return pPage && m_tree.m_hWnd ? FindItem(m_tree.GetRootItem(), pPage) : nullptr;
}

void CTreeSheet::SelectPageItem(const CTabPage* pPage) const {
    if (HTREEITEM hItem = FindPageItem(pPage)) m_tree.SelectItem(hItem);
}

void CTreeSheet::SetPageTitle(CTabPage* pPage, const char* pszText) {
    int nIndex = GetPageIndex(pPage);
    if (nIndex >= 0) SetPageTitle(nIndex, pszText);
}

void CTreeSheet::SetPageTitle(int nIndex, const char* pszText) {
    CTabPage* pPage = GetPage(nIndex);
    if (!pPage) return;
    if (HTREEITEM hItem = FindPageItem(pPage)) m_tree.SetItemText(hItem, pszText);
    if (pPage->m_hWnd) pPage->SetWindowText(pszText);
    pPage->m_strCaption = pszText;
}

void CTreeSheet::RemovePage(CTabPage* pPage) {
    int nIndex = GetPageIndex(pPage);
    if (nIndex >= 0) RemovePage(nIndex);
}

void CTreeSheet::RemovePage(int nIndex) {
    CTabPage* pPage = GetPage(nIndex);
    if (!pPage) return;
    // Deleting the selected item may move the selection, and with it the active page.
    if (HTREEITEM hItem = FindPageItem(pPage)) m_tree.DeleteItem(hItem);
    if (pPage->m_hWnd) {
        pPage->SetParent(nullptr);
        pPage->DestroyWindow();
    }
    m_pages.erase(m_pages.begin() + nIndex);
    // The active page stays the active one; none is active once it is itself removed.
    if (m_nActivePage == nIndex)
        m_nActivePage = -1;
    else if (m_nActivePage > nIndex)
        --m_nActivePage;
}

BOOL CTreeSheet::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB && ::GetAsyncKeyState(VK_CONTROL) < 0) {
        ActivateNeighbourPage(::GetAsyncKeyState(VK_SHIFT) < 0);
        return TRUE;
    }
    return FALSE;
}

void CTreeSheet::FillBand(HDC hDC, const RECT& rc, COLORREF crFrom, COLORREF crTo) const {
    if (m_pfnGradientFill) {
        TRIVERTEX vertices[2] = {
            {rc.left, rc.top, static_cast<COLOR16>(GetRValue(crFrom) << 8), static_cast<COLOR16>(GetGValue(crFrom) << 8),
             static_cast<COLOR16>(GetBValue(crFrom) << 8), 0},
            {rc.right, rc.bottom, static_cast<COLOR16>(GetRValue(crTo) << 8), static_cast<COLOR16>(GetGValue(crTo) << 8),
             static_cast<COLOR16>(GetBValue(crTo) << 8), 0}};
        GRADIENT_RECT rect = {0, 1};
        m_pfnGradientFill(hDC, vertices, 2, &rect, 1, GRADIENT_FILL_RECT_H);
        return;
    }
    CUniqueBrush brush(::CreateSolidBrush(crFrom));
    ::FillRect(hDC, &rc, brush.Get());
}

void CTreeSheet::OnPaint() {
    PAINTSTRUCT ps;
    HDC hDC = ::BeginPaint(m_hWnd, &ps);
    RECT client;
    GetClientRect(&client);
    const int L = client.left, T = client.top, R = client.right, B = client.bottom;
    const int N = NavigatorEdge(client);

    RECT bar = {L, T, N, T + 22};
    ::InflateRect(&bar, -1, -1);
    FillBand(hDC, bar, m_crBarFrom, m_crBarTo);
    HGDIOBJ hOldFont = ::SelectObject(hDC, ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetTextColor(hDC, m_crBarText);
    ::SetBkMode(hDC, TRANSPARENT);
    ::DrawEdge(hDC, &bar, EDGE_RAISED, BF_RECT);
    bar.left += 5;
    ::DrawTextA(hDC, "Configuration", -1, &bar, DT_VCENTER | DT_SINGLELINE);

    RECT white = {L, T + 20, N, B};
    ::FillRect(hDC, &white, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    if (m_tree.m_hWnd)
        m_tree.SetWindowPos(nullptr, L + 5, T + 22, N - 2 - (L + 5), B - 2 - (T + 22), SWP_NOZORDER | SWP_SHOWWINDOW);
    RECT navigator = {L, T, N, B};
    ::DrawEdge(hDC, &navigator, EDGE_SUNKEN, BF_RECT);

    const int x0 = N + 6;
    RECT band = {x0 + 1, T + 1, R - 1, T + 20};
    FillBand(hDC, band, m_crBandFrom, m_crBandTo);
    if (m_crBandFrom == m_crBandTo) ::DrawEdge(hDC, &band, EDGE_RAISED, BF_RECT);
    if (m_tree.m_hWnd && m_tree.GetImageList(TVSIL_NORMAL)) {
        if (CTabPage* pPage = GetActivePage())
            g_iconCache.DrawIcon(pPage->m_nImage, hDC, band.left + 3, band.top + 1 + (band.bottom - band.top - 16) / 2);
        band.left += 22;
    } else {
        band.left += 5;
    }
    ::SelectObject(hDC, ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetTextColor(hDC, m_crBandText);
    ::SetBkMode(hDC, TRANSPARENT);
    ::DrawTextA(hDC, m_strBandCaption, -1, &band, DT_VCENTER | DT_SINGLELINE);
    RECT pagePane = {x0, T, R, B};
    ::DrawEdge(hDC, &pagePane, EDGE_SUNKEN, BF_RECT);

    ::SelectObject(hDC, hOldFont);
    ::EndPaint(m_hWnd, &ps);
}
