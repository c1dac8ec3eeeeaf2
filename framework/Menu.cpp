#include "framework/Menu.h"

BOOL CMenu::CreatePopupMenu() {
    m_menu.Reset(::CreatePopupMenu());
    return m_menu.Get() != nullptr;
}

BOOL CMenu::DestroyMenu() {
    if (!m_menu) return FALSE;
    return ::DestroyMenu(m_menu.Release());
}
