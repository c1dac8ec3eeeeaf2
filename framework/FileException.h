// CFileException: a file error with its cause, the system's error code and the file's name.
#pragma once

#include <windows.h>

#include <exception>

#include "framework/String.h"

// Thrown by value by CFile and caught by reference; like every framework exception it is
// caught inside the module and never crosses its boundary.
class CFileException : public std::exception {
public:
    enum Cause {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    explicit CFileException(int cause = none, LONG lOsError = 0, const char* pszFileName = nullptr)
        : m_cause(cause), m_lOsError(lOsError), m_strFileName(pszFileName) {}

    // The cause that a system error code stands for; genericException for the others.
    static int OsErrorToException(LONG lOsError);
    [[noreturn]] static void ThrowOsError(LONG lOsError, const char* pszFileName = nullptr);

    // The system's description of m_lOsError, without its line end; "" when there is no
    // system error or the system has no text for it.
    CString GetErrorMessage() const;
    const char* what() const noexcept override { return "file error"; }

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};
