#include "framework/ImageList.h"

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
    Reset(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
    return m_hImageList != nullptr;
}

void CImageList::Reset(HIMAGELIST hImageList) {
    if (m_hImageList && m_hImageList != hImageList) ImageList_Destroy(m_hImageList);
    m_hImageList = hImageList;
}
