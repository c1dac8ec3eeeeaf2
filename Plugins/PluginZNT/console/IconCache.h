// CIconCache: the navigator's icons, taken from the configuration dialog's image list,
// from which the sheet's caption band draws the active page's icon.
#pragma once

#include <windows.h>

#include "framework/ImageList.h"

class CIconCache {
public:
    CIconCache() = default;
    CIconCache(const CIconCache&) = delete;
    CIconCache& operator=(const CIconCache&) = delete;
    virtual ~CIconCache() { Free(); }

    // Destroys the icons held, then takes one icon per image of the list (at most 255).
    void LoadFromImageList(CImageList* pImageList);
    // 16 x 16 at (x, y); an index outside the icons held draws nothing.
    void DrawIcon(int nIndex, HDC hDC, int x, int y) const;
    // Destroys the icons held; the image list is never the cache's.
    void Free();

    CImageList* m_pImageList = nullptr;  // not owned; null when detached
    int m_nCount = 0;
    HICON m_hIcons[255] = {};
    BOOL m_bLoaded = FALSE;
};

extern CIconCache g_iconCache;
