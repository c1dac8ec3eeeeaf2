// CFileDialog: the common open and save file dialogs, with filters written as "|"-separated pairs.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>

#include "framework/String.h"

class CFileDialog {
public:
    // pszFilter holds pairs of description and pattern separated by "|", e.g.
    // "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"; a trailing "|" or "||" may end it.
    // pszFileName proposes a name (cut to MAX_PATH - 1 characters). Everything in m_ofn may
    // be changed before DoModal (its title, its initial folder).
    CFileDialog(BOOL bOpenFileDialog, const char* pszDefExt = nullptr, const char* pszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* pszFilter = nullptr,
                HWND hWndParent = nullptr);
    // m_ofn points into the object itself.
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK when the user chose a file; IDCANCEL when the dialog was cancelled or failed.
    INT_PTR DoModal();

    // The chosen file after IDOK: its full path, its name and its extension without the dot
    // ("" when the name has none).
    CString GetPathName() const { return CString(m_szFileName); }
    CString GetFileName() const;
    CString GetFileExt() const;

    OPENFILENAMEA m_ofn;

private:
    // The "|"-separated form turned into the dialog's NUL-separated list ending in two NULs.
    static std::string FilterList(const char* pszFilter);

    BOOL m_bOpenFileDialog;
    std::string m_strFilter;
    std::string m_strDefExt;
    char m_szFileName[MAX_PATH] = {};
};
