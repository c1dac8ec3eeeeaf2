#include "framework/FileDialog.h"

#include <algorithm>

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const char* pszDefExt, const char* pszFileName, DWORD dwFlags,
                         const char* pszFilter, HWND hWndParent)
    : m_ofn{}, m_bOpenFileDialog(bOpenFileDialog), m_strDefExt(pszDefExt ? pszDefExt : "") {
    if (pszFileName) ::lstrcpynA(m_szFileName, pszFileName, MAX_PATH);
    if (pszFilter) m_strFilter = FilterList(pszFilter);
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.hwndOwner = hWndParent;
    m_ofn.lpstrFilter = pszFilter ? m_strFilter.c_str() : nullptr;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = MAX_PATH;
    m_ofn.lpstrDefExt = pszDefExt ? m_strDefExt.c_str() : nullptr;
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
}

std::string CFileDialog::FilterList(const char* pszFilter) {
    std::string list(pszFilter);
    std::replace(list.begin(), list.end(), '|', '\0');
    // c_str() adds the last terminator; the one added here ends the list.
    if (list.empty() || list.back() != '\0') list += '\0';
    return list;
}

INT_PTR CFileDialog::DoModal() {
    BOOL chosen = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
    return chosen ? IDOK : IDCANCEL;
}

CString CFileDialog::GetFileName() const {
    CString path = GetPathName();
    return path.Mid(path.ReverseFind('\\') + 1);
}

CString CFileDialog::GetFileExt() const {
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}
