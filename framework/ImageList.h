// CImageList: the owner of one image list, destroyed with it.
#pragma once

#include <windows.h>

#include <commctrl.h>

class CImageList {
public:
    CImageList() = default;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    CImageList(CImageList&& other) noexcept : m_hImageList(other.Release()) {}
    CImageList& operator=(CImageList&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    ~CImageList() { Reset(); }

    // A new list in place of the one held; false when it cannot be created.
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    // Adds the images of a bitmap strip; crMask is the transparent colour. The index
    // of the first new image, or -1.
    int Add(HBITMAP hBitmap, COLORREF crMask) const { return ImageList_AddMasked(m_hImageList, hBitmap, crMask); }
    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    // A new icon that the caller destroys; null for a bad index.
    HICON ExtractIcon(int nImage) const { return ImageList_GetIcon(m_hImageList, nImage, ILD_NORMAL); }

    HIMAGELIST Get() const { return m_hImageList; }
    HIMAGELIST Release() {
        HIMAGELIST h = m_hImageList;
        m_hImageList = nullptr;
        return h;
    }
    void Reset(HIMAGELIST hImageList = nullptr);

private:
    HIMAGELIST m_hImageList = nullptr;
};
