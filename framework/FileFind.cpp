#include "framework/FileFind.h"

#include <string>
#include <utility>

CFileFind::CFileFind(CFileFind&& other) noexcept
    : m_hFind(std::exchange(other.m_hFind, INVALID_HANDLE_VALUE)),
      m_bMore(std::exchange(other.m_bMore, false)),
      m_found(other.m_found),
      m_next(other.m_next),
      m_strRoot(std::move(other.m_strRoot)) {}

CFileFind& CFileFind::operator=(CFileFind&& other) noexcept {
    if (this != &other) {
        Close();
        m_hFind = std::exchange(other.m_hFind, INVALID_HANDLE_VALUE);
        m_bMore = std::exchange(other.m_bMore, false);
        m_found = other.m_found;
        m_next = other.m_next;
        m_strRoot = std::move(other.m_strRoot);
    }
    return *this;
}

BOOL CFileFind::FindFile(const char* pszName) {
    Close();
    if (!pszName) pszName = "*.*";
    m_hFind = ::FindFirstFileA(pszName, &m_next);
    if (m_hFind == INVALID_HANDLE_VALUE) return FALSE;
    m_bMore = true;
    DWORD size = ::GetFullPathNameA(pszName, 0, nullptr, nullptr);
    std::string full(size, '\0');
    char* filePart = nullptr;
    if (size && ::GetFullPathNameA(pszName, size, full.data(), &filePart) < size && filePart)
        m_strRoot = CString(full.data(), static_cast<int>(filePart - full.data()));
    return TRUE;
}

BOOL CFileFind::FindNextFile() {
    if (!m_bMore) return FALSE;
    m_found = m_next;
    m_bMore = ::FindNextFileA(m_hFind, &m_next) != FALSE;
    return m_bMore;
}

void CFileFind::Close() {
    if (m_hFind != INVALID_HANDLE_VALUE) ::FindClose(m_hFind);
    m_hFind = INVALID_HANDLE_VALUE;
    m_bMore = false;
    m_found = WIN32_FIND_DATAA{};
    m_strRoot.Empty();
}

BOOL CFileFind::IsDots() const {
    const char* name = m_found.cFileName;
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}
