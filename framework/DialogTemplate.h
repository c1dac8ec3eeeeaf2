// Reading a dialog template in memory, in the classic and the extended layout: its
// title and its items' ids and creation data.
#pragma once

#include <windows.h>

#include <vector>

#include "framework/String.h"

class CDialogTemplate {
public:
    struct Item {
        UINT id;
        const BYTE* pData;  // the item's creation data; null when it has none
        WORD cbData;
    };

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
    // In template order; stops at the first item that does not fit in the template.
    std::vector<Item> GetItems() const;

private:
    struct Cursor;
    bool ReadHeader(Cursor& c, WORD* pItemCount, CString* pTitle) const;

    const WORD* m_pWords = nullptr;
    DWORD m_cbTemplate = 0;
};
