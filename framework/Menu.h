// CMenu: the owner of one pop-up menu handle, tracked with the chosen command returned.
#pragma once

#include <windows.h>

#include <utility>

class CMenu {
public:
    CMenu() = default;
    CMenu(CMenu&& other) noexcept : m_hMenu(other.Release()) {}
    CMenu& operator=(CMenu&& other) noexcept;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    ~CMenu() { DestroyMenu(); }

    // Creates an empty pop-up menu in place of the one held; false when creation fails.
    BOOL CreatePopupMenu();
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, const char* pszNewItem = nullptr) {
        return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, pszNewItem);
    }
    // With TPM_RETURNCMD: the chosen command, 0 when the menu is dismissed or cannot
    // be shown. hWndOwner must belong to the calling thread.
    int TrackPopupMenu(UINT nFlags, int x, int y, HWND hWndOwner) const {
        return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, hWndOwner, nullptr);
    }
    // Destroys the menu held, if any.
    BOOL DestroyMenu();

    HMENU Get() const { return m_hMenu; }
    HMENU Release() { return std::exchange(m_hMenu, nullptr); }

private:
    HMENU m_hMenu = nullptr;
};
