#include "framework/FileFind.h"

#include <string>

BOOL CFileFind::FindFile(const char* pszName) {
    Close();
    if (!pszName) pszName = "*.*";
    m_find.Reset(::FindFirstFileA(pszName, &m_next));
    if (!m_find) return FALSE;
    m_bMore = true;
    DWORD size = ::GetFullPathNameA(pszName, 0, nullptr, nullptr);
    std::string full(size, '\0');
    char* filePart = nullptr;
    if (size && ::GetFullPathNameA(pszName, size, full.data(), &filePart) < size && filePart)
        m_strRoot = CString(full.data(), static_cast<int>(filePart - full.data()));
    return TRUE;
}

BOOL CFileFind::FindNextFile() {
    // A moved-from finder keeps its flag but no handle.
    if (!m_bMore || !m_find) return FALSE;
    m_found = m_next;
    m_bMore = ::FindNextFileA(m_find.Get(), &m_next) != FALSE;
    return m_bMore;
}

void CFileFind::Close() {
    m_find.Reset();
    m_bMore = false;
    m_found = WIN32_FIND_DATAA{};
    m_strRoot.Empty();
}

BOOL CFileFind::IsDots() const {
    const char* name = m_found.cFileName;
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}
