// Swaps one slot of the test executable's import table for the life of a scope, so that a
// system call made by the plug-in's code (linked into the executable) can be made to fail.
#pragma once

#include <windows.h>

class CImportPatch {
public:
    // pSlot is the import slot, named by its symbol ("__imp__Name@bytes").
    CImportPatch(FARPROC* pSlot, FARPROC pfnReplacement);
    ~CImportPatch();
    CImportPatch(const CImportPatch&) = delete;
    CImportPatch& operator=(const CImportPatch&) = delete;

    FARPROC Original() const { return m_pfnOriginal; }

private:
    void Store(FARPROC pfn);

    FARPROC* m_pSlot;
    FARPROC m_pfnOriginal;
};

template <class To>
To ImportCast(FARPROC pfn) {
    return reinterpret_cast<To>(reinterpret_cast<void (*)()>(pfn));
}
template <class From>
FARPROC ImportEntry(From pfn) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(pfn));
}

// The executable's own slots of the calls the scans make.
extern "C" FARPROC g_importCreateEventA asm("__imp__CreateEventA@16");
extern "C" FARPROC g_importWaitForSingleObject asm("__imp__WaitForSingleObject@8");
