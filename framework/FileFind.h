// CFileFind: the owner of one find handle, walking the entries that match a pattern.
// Movable, not copyable, closed by its destructor.
#pragma once

#include <windows.h>

#include "framework/String.h"
#include "framework/UniqueHandle.h"

// FindFile finds the first entry but shows none yet: each FindNextFile moves to the next
// entry and returns whether another one follows, so the last entry comes with FALSE:
//     for (BOOL more = finder.FindFile(pattern); more;) { more = finder.FindNextFile(); ... }
// The accessors describe the entry moved to.
class CFileFind {
public:
    // Starts a search for the pattern ("*.*" when null). False when nothing matches or the
    // folder cannot be read; GetLastError tells why.
    BOOL FindFile(const char* pszName = nullptr);
    BOOL FindNextFile();
    void Close();

    CString GetFileName() const { return CString(m_found.cFileName); }
    // The pattern's folder as a full path, then the entry's name.
    CString GetFilePath() const { return m_strRoot + m_found.cFileName; }
    BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
    // Any of the FILE_ATTRIBUTE_ bits of the mask set.
    BOOL MatchesMask(DWORD dwMask) const { return (m_found.dwFileAttributes & dwMask) != 0; }
    // "." or "..".
    BOOL IsDots() const;
    ULONGLONG GetLength() const {
        return (static_cast<ULONGLONG>(m_found.nFileSizeHigh) << 32) | m_found.nFileSizeLow;
    }

private:
    CUniqueFind m_find;
    bool m_bMore = false;  // with m_find: m_next holds an entry not yet moved to
    WIN32_FIND_DATAA m_found{};
    WIN32_FIND_DATAA m_next{};
    CString m_strRoot;  // ends in a backslash
};
