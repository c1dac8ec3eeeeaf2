#include "framework/Wnd.h"

#include <utility>

namespace {
// The object routing a window's messages, and the procedure the window had before:
// the second stays with the window so that a late message still reaches it.
const char kObjectProp[] = "FrameworkWnd";
const char kSuperProp[] = "FrameworkWndSuper";

// The object waiting for the next window that this thread creates.
thread_local CWnd* t_pWndInit = nullptr;
}  // namespace

struct WindowRouting {
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK CreationHook(int nCode, WPARAM wParam, LPARAM lParam);
    static LRESULT Dispatch(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    static void Unroute(HWND hWnd);
};

IMPLEMENT_DYNAMIC(CWnd, CObject)

const MessageMap* CWnd::GetThisMessageMap() {
    static const MessageMapEntry entries[] = {{0, 0, 0, nullptr}};
    static const MessageMap map = {nullptr, entries};
    return &map;
}

CWnd::~CWnd() {
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) UnsubclassWindow();
}

HWND CWnd::Detach() {
    // Left routed, the window's next message would reach this object after it is gone.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) return UnsubclassWindow();
    return std::exchange(m_hWnd, nullptr);
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    return hWnd ? static_cast<CWnd*>(::GetPropA(hWnd, kObjectProp)) : nullptr;
}

void CWnd::Route(HWND hWnd, WNDPROC pfnPrevious) {
    m_hWnd = hWnd;
    m_pfnSuper = pfnPrevious;
    ::SetPropA(hWnd, kObjectProp, this);
    ::SetPropA(hWnd, kSuperProp, reinterpret_cast<HANDLE>(pfnPrevious));
}

void WindowRouting::Unroute(HWND hWnd) {
    ::RemovePropA(hWnd, kObjectProp);
    ::RemovePropA(hWnd, kSuperProp);
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!hWnd || !::IsWindow(hWnd) || FromHandlePermanent(hWnd)) return FALSE;
    m_hWnd = hWnd;
    PreSubclassWindow();
    auto pfnPrevious = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowRouting::WindowProc)));
    Route(hWnd, pfnPrevious);
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(int nID, CWnd* pParent) {
    return pParent && SubclassWindow(pParent->GetDlgItem(nID));
}

HWND CWnd::UnsubclassWindow() {
    HWND hWnd = m_hWnd;
    if (!hWnd) return nullptr;
    ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    WindowRouting::Unroute(hWnd);
    m_pfnSuper = nullptr;
    m_hWnd = nullptr;
    return hWnd;
}

LRESULT CALLBACK WindowRouting::CreationHook(int nCode, WPARAM wParam, LPARAM lParam) {
    if (nCode == HCBT_CREATEWND && t_pWndInit) {
        CWnd* pWnd = t_pWndInit;
        t_pWndInit = nullptr;
        HWND hWnd = reinterpret_cast<HWND>(wParam);
        auto pfnPrevious = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc)));
        pWnd->Route(hWnd, pfnPrevious);
    }
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

CWndCreationScope::CWndCreationScope(CWnd* pWnd)
    : m_hHook(::SetWindowsHookExA(WH_CBT, &WindowRouting::CreationHook, nullptr, ::GetCurrentThreadId())) {
    t_pWndInit = pWnd;
}

CWndCreationScope::~CWndCreationScope() {
    t_pWndInit = nullptr;
    if (m_hHook) ::UnhookWindowsHookEx(m_hHook);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, const char* pszClassName, const char* pszWindowName, DWORD dwStyle,
                    const RECT& rect, HWND hWndParent, UINT nID, void* lpParam) {
    if (m_hWnd) return FALSE;
    HWND hWnd;
    {
        CWndCreationScope scope(this);
        hWnd = ::CreateWindowExA(dwExStyle, pszClassName, pszWindowName, dwStyle, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top, hWndParent,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), nullptr, lpParam);
    }
    return hWnd != nullptr;
}

BOOL CWnd::DestroyWindow() { return m_hWnd && ::DestroyWindow(m_hWnd); }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd && pWnd->PreTranslateMessage(pMsg)) return TRUE;
        if (hWnd == hWndStop) break;
    }
    return FALSE;
}

namespace {
BOOL ModifyWindowLong(HWND hWnd, int nIndex, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    DWORD value = static_cast<DWORD>(::GetWindowLongA(hWnd, nIndex));
    DWORD newValue = (value & ~dwRemove) | dwAdd;
    if (value == newValue) return FALSE;
    ::SetWindowLongA(hWnd, nIndex, static_cast<LONG>(newValue));
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}
}  // namespace

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) const {
    return ModifyWindowLong(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) const {
    return ModifyWindowLong(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

CString CWnd::GetWindowText() const {
    CString text;
    int length = ::GetWindowTextLengthA(m_hWnd);
    if (length > 0) {
        int copied = ::GetWindowTextA(m_hWnd, text.GetBuffer(length), length + 1);
        text.ReleaseBuffer(copied);
    }
    return text;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) return 0;
    } else if (message == WM_NOTIFY) {
        if (OnNotify(wParam, lParam, &result)) return result;
    } else if (FindHandler(message, 0, 0, wParam, lParam, &result)) {
        return result;
    }
    return DefWindowProc(message, wParam, lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    return FindHandler(WM_COMMAND, HIWORD(wParam), LOWORD(wParam), wParam, lParam, &result);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (!pHeader) return FALSE;
    CWnd* pControl = FromHandlePermanent(pHeader->hwndFrom);
    if (pControl && pControl != this &&
        pControl->FindHandler(WM_REFLECT_NOTIFY, pHeader->code, 0, wParam, lParam, pResult))
        return TRUE;
    return FindHandler(WM_NOTIFY, pHeader->code, static_cast<UINT>(pHeader->idFrom), wParam, lParam, pResult);
}

bool CWnd::FindHandler(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    for (const MessageMap* pMap = GetMessageMap(); pMap; pMap = pMap->pBaseMap) {
        for (const MessageMapEntry* p = pMap->pEntries; p->handler; ++p) {
            if (p->message == message && p->code == code && p->id == id)
                return p->handler(this, wParam, lParam, pResult);
        }
    }
    return false;
}

LRESULT CWnd::Default() { return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam); }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT WindowRouting::Dispatch(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG saved = pWnd->m_current;
    pWnd->m_current = MSG{hWnd, message, wParam, lParam, 0, {}};
    LRESULT result = 0;
    try {
        result = pWnd->WindowProc(message, wParam, lParam);
    } catch (...) {
        result = 0;
    }
    pWnd->m_current = saved;
    return result;
}

LRESULT CALLBACK WindowRouting::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    auto pfnSuper = reinterpret_cast<WNDPROC>(::GetPropA(hWnd, kSuperProp));
    if (message == WM_NCDESTROY || !pWnd) {
        // The object lets go of the window before its last message is processed.
        Unroute(hWnd);
        if (pfnSuper) ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pfnSuper));
        LRESULT result = pfnSuper ? ::CallWindowProcA(pfnSuper, hWnd, message, wParam, lParam)
                                  : ::DefWindowProcA(hWnd, message, wParam, lParam);
        if (pWnd) {
            pWnd->m_hWnd = nullptr;
            pWnd->m_pfnSuper = nullptr;
            pWnd->PostNcDestroy();
        }
        return result;
    }
    return Dispatch(pWnd, hWnd, message, wParam, lParam);
}
