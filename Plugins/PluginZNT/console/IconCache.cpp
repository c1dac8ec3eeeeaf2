/*
 * Keeps an icon handle of its own for each image, so that drawing needs no image list.
 */
#include "Plugins/PluginZNT/console/IconCache.h"

#include <algorithm>

CIconCache g_iconCache;

void CIconCache::LoadFromImageList(CImageList* pImageList) {
    Free();
    m_pImageList = pImageList;
    // The cap is the size of m_hIcons: with 300 images, 255 are taken and index 255 draws nothing.
    m_nCount = pImageList ? std::min(pImageList->GetImageCount(), 255) : 0;
    for (int i = 0; i < m_nCount; ++i) m_hIcons[i] = pImageList->ExtractIcon(i);
    m_bLoaded = TRUE;
}

void CIconCache::DrawIcon(int nIndex, HDC hDC, int x, int y) const {
    if (nIndex < 0 || nIndex >= m_nCount) return;
    ::DrawIconEx(hDC, x, y, m_hIcons[nIndex], 16, 16, 0, nullptr, DI_NORMAL);
}

void CIconCache::Free() {
    if (!m_bLoaded) return;
    for (int i = 0; i < m_nCount; ++i) {
        if (m_hIcons[i]) ::DestroyIcon(m_hIcons[i]);
        m_hIcons[i] = nullptr;
    }
    m_nCount = 0;
    m_bLoaded = FALSE;
}
