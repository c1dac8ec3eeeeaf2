// CImageList: the owner of one image list, destroyed with it; movable, not copyable.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "framework/UniqueHandle.h"

class CImageList {
public:
    // A new list in place of the one held; false when it cannot be created.
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    // Adds the images of a bitmap strip; crMask is the transparent colour. The index
    // of the first new image, or -1.
    int Add(HBITMAP hBitmap, COLORREF crMask) const { return ImageList_AddMasked(m_images.Get(), hBitmap, crMask); }
    int GetImageCount() const { return ImageList_GetImageCount(m_images.Get()); }
    // A new icon that the caller destroys; null for a bad index.
    HICON ExtractIcon(int nImage) const { return ImageList_GetIcon(m_images.Get(), nImage, ILD_NORMAL); }

    HIMAGELIST Get() const { return m_images.Get(); }
    HIMAGELIST Release() { return m_images.Release(); }
    void Reset(HIMAGELIST hImageList = nullptr) { m_images.Reset(hImageList); }

private:
    CUniqueImageList m_images;
};
