// CFile: the owner of one file handle, with reads, writes and the length; errors throw CFileException.
// Movable, not copyable; the destructor closes the file and reports no failure.
#pragma once

#include <windows.h>

#include "framework/FileException.h"
#include "framework/String.h"
#include "framework/UniqueHandle.h"

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareExclusive = 0x0010,  // also when no share flag is given
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeCreate = 0x1000,      // created, or emptied when it exists
        modeNoTruncate = 0x2000,  // with modeCreate: an existing file is kept as it is
    };
    enum SeekPosition : UINT { begin = FILE_BEGIN, current = FILE_CURRENT, end = FILE_END };

    CFile() = default;
    // Opens the file or throws CFileException.
    CFile(const char* pszFileName, UINT nOpenFlags);

    // Opens the file in place of the one held. False on failure, with the error in *pError
    // when one is given; nothing is thrown.
    BOOL Open(const char* pszFileName, UINT nOpenFlags, CFileException* pError = nullptr);

    // These throw CFileException on failure; Read returns the bytes read, 0 at the end.
    UINT Read(void* pBuf, UINT nCount);
    void Write(const void* pBuf, UINT nCount);
    ULONGLONG GetLength() const;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    void SeekToBegin() { Seek(0, begin); }
    void Close();

    CString GetFilePath() const { return m_strFileName; }
    HANDLE Get() const { return m_file.Get(); }

private:
    [[noreturn]] void ThrowLastError() const;

    CUniqueFile m_file;
    CString m_strFileName;
};
