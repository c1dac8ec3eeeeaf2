// CWnd: the non-owning view of a window, and the framework's one window procedure
// that routes messages through per-class message maps chained to the base.
// A CWnd never destroys its window: whoever created it calls DestroyWindow.
#pragma once

#include <windows.h>

#include "framework/MessageMap.h"
#include "framework/Object.h"
#include "framework/String.h"

class CWnd : public CObject {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd() = default;
    explicit CWnd(HWND hWnd) : m_hWnd(hWnd) {}  // a plain view: no messages are routed
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    // A subclassed window gets its own procedure back; the window itself stays.
    ~CWnd() override;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // Attach stores the handle as a plain view. Detach forgets it and returns it; a window
    // routed through this object goes back to its own procedure first.
    void Attach(HWND hWnd) { m_hWnd = hWnd; }
    HWND Detach();

    // Routes the window's messages through this object (PreSubclassWindow first).
    // False for a null handle or a window some framework object routes already.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(int nID, CWnd* pParent);
    HWND UnsubclassWindow();

    // The framework object that routes the window's messages; null for any other window.
    static CWnd* FromHandlePermanent(HWND hWnd);

    // Creates the window with its messages routed through this object from WM_NCCREATE on.
    BOOL CreateEx(DWORD dwExStyle, const char* pszClassName, const char* pszWindowName, DWORD dwStyle,
                  const RECT& rect, HWND hWndParent, UINT nID, void* lpParam = nullptr);
    BOOL DestroyWindow();

    // Messages that the modal loop takes before dispatch; true when consumed.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Offers the message to the target window and each parent up to hWndStop.
    static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);

    // The last call that sees the window: the handle is already cleared.
    virtual void PostNcDestroy() {}

    // Thin calls.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageA(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::PostMessageA(m_hWnd, message, wParam, lParam);
    }
    HWND GetDlgItem(int nID) const { return ::GetDlgItem(m_hWnd, nID); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    HWND SetParent(HWND hWndNewParent) const { return ::SetParent(m_hWnd, hWndNewParent); }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }
    // Style changes; with nFlags the frame is recalculated (SetWindowPos without move or size).
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0) const;
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0) const;
    void SetWindowText(const char* pszText) const { ::SetWindowTextA(m_hWnd, pszText); }
    CString GetWindowText() const;
    BOOL ShowWindow(int nCmdShow) const { return ::ShowWindow(m_hWnd, nCmdShow); }
    BOOL EnableWindow(BOOL bEnable = TRUE) const { return ::EnableWindow(m_hWnd, bEnable); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL SetWindowPos(HWND hWndAfter, int x, int y, int cx, int cy, UINT nFlags) const {
        return ::SetWindowPos(m_hWnd, hWndAfter, x, y, cx, cy, nFlags);
    }
    void GetWindowRect(RECT* pRect) const { ::GetWindowRect(m_hWnd, pRect); }
    void GetClientRect(RECT* pRect) const { ::GetClientRect(m_hWnd, pRect); }
    void ScreenToClient(RECT* pRect) const { ::MapWindowPoints(HWND_DESKTOP, m_hWnd, reinterpret_cast<POINT*>(pRect), 2); }
    BOOL Invalidate(BOOL bErase = TRUE) const { return ::InvalidateRect(m_hWnd, nullptr, bErase); }
    BOOL UpdateWindow() const { return ::UpdateWindow(m_hWnd); }
    HWND SetFocus() const { return ::SetFocus(m_hWnd); }

    HWND m_hWnd = nullptr;

protected:
    virtual const MessageMap* GetMessageMap() const { return GetThisMessageMap(); }
    static const MessageMap* GetThisMessageMap();

    // Called before the window's messages are routed here, by SubclassWindow.
    virtual void PreSubclassWindow() {}

    // Every routed message: the message map first, then the default processing.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // WM_COMMAND by id and code; true when a map entry handled it.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // WM_NOTIFY: the sending control's own map (reflected entries) first, then this map.
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // The window's own processing of the message being handled (or any other).
    LRESULT Default();
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Handlers for the map entries of the same names: the default processing.
    BOOL OnNcCreate(CREATESTRUCTA*) { return static_cast<BOOL>(Default()); }
    int OnCreate(CREATESTRUCTA*) { return static_cast<int>(Default()); }
    void OnPaint() { Default(); }
    BOOL OnHelpInfo(HELPINFO*) { return static_cast<BOOL>(Default()); }
    HBRUSH OnCtlColor(HDC, HWND, UINT) { return reinterpret_cast<HBRUSH>(Default()); }

    WNDPROC m_pfnSuper = nullptr;  // the procedure the window had before it was routed here

private:
    friend struct WindowRouting;
    bool FindHandler(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    void Route(HWND hWnd, WNDPROC pfnPrevious);

    MSG m_current{};  // the message being handled, for Default
};

// While it lives, the next window this thread creates has its messages routed through
// the object from its first message (WM_NCCREATE) on.
class CWndCreationScope {
public:
    explicit CWndCreationScope(CWnd* pWnd);
    ~CWndCreationScope();
    CWndCreationScope(const CWndCreationScope&) = delete;
    CWndCreationScope& operator=(const CWndCreationScope&) = delete;

private:
    HHOOK m_hHook;
};

