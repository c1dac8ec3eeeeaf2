#include "framework/ImageList.h"

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
    Reset(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
    return Get() != nullptr;
}
