#include "ImportPatch.h"

CImportPatch::CImportPatch(FARPROC* pSlot, FARPROC pfnReplacement) : m_pSlot(pSlot), m_pfnOriginal(*pSlot) {
    Store(pfnReplacement);
}

CImportPatch::~CImportPatch() { Store(m_pfnOriginal); }

void CImportPatch::Store(FARPROC pfn) {
    DWORD old;
    ::VirtualProtect(m_pSlot, sizeof *m_pSlot, PAGE_READWRITE, &old);
    *m_pSlot = pfn;
    ::VirtualProtect(m_pSlot, sizeof *m_pSlot, old, &old);
}
