// Reading a dialog template in memory, in the classic and the extended layout: its
// layout, style and title.
#pragma once

#include <windows.h>

#include "framework/String.h"

class CDialogTemplate {
public:
    // The template of that id among the module's dialog resources; empty when missing.
    static CDialogTemplate Load(HINSTANCE hInstance, const char* pszName);

    CDialogTemplate() = default;
    CDialogTemplate(const void* pTemplate, DWORD cbTemplate);

    bool IsValid() const { return m_pWords != nullptr; }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_pWords); }
    // The extended layout opens with version 1 and the signature 0xFFFF.
    bool IsExtended() const;
    DWORD GetStyle() const;
    // Empty for an invalid or truncated template.
    CString GetTitle() const;

private:
    struct Cursor;
    bool ReadHeader(Cursor& c, WORD* pItemCount, CString* pTitle) const;

    const WORD* m_pWords = nullptr;
    DWORD m_cbTemplate = 0;
};
