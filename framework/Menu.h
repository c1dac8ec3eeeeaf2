// CMenu: the owner of one pop-up menu handle, tracked with the chosen command returned.
// Movable, not copyable, destroyed with its object.
#pragma once

#include <windows.h>

#include "framework/UniqueHandle.h"

class CMenu {
public:
    // Creates an empty pop-up menu in place of the one held; false when creation fails.
    BOOL CreatePopupMenu();
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, const char* pszNewItem = nullptr) {
        return ::AppendMenuA(m_menu.Get(), nFlags, nIDNewItem, pszNewItem);
    }
    // With TPM_RETURNCMD: the chosen command, 0 when the menu is dismissed or cannot
    // be shown. hWndOwner must belong to the calling thread.
    int TrackPopupMenu(UINT nFlags, int x, int y, HWND hWndOwner) const {
        return ::TrackPopupMenu(m_menu.Get(), nFlags, x, y, 0, hWndOwner, nullptr);
    }
    // Destroys the menu held, if any.
    BOOL DestroyMenu();

    HMENU Get() const { return m_menu.Get(); }
    HMENU Release() { return m_menu.Release(); }

private:
    CUniqueMenu m_menu;
};
