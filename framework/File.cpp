#include "framework/File.h"

#include <utility>

namespace {

DWORD AccessOf(UINT nOpenFlags) {
    switch (nOpenFlags & 3) {
    case CFile::modeWrite: return GENERIC_WRITE;
    case CFile::modeReadWrite: return GENERIC_READ | GENERIC_WRITE;
    default: return GENERIC_READ;
    }
}

DWORD ShareOf(UINT nOpenFlags) {
    switch (nOpenFlags & 0x70) {
    case CFile::shareDenyWrite: return FILE_SHARE_READ;
    case CFile::shareDenyRead: return FILE_SHARE_WRITE;
    case CFile::shareDenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default: return 0;
    }
}

DWORD DispositionOf(UINT nOpenFlags) {
    if (!(nOpenFlags & CFile::modeCreate)) return OPEN_EXISTING;
    return (nOpenFlags & CFile::modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
}

}  // namespace

CFile::CFile(const char* pszFileName, UINT nOpenFlags) {
    CFileException error;
    if (!Open(pszFileName, nOpenFlags, &error)) throw error;
}

CFile::CFile(CFile&& other) noexcept
    : m_hFile(std::exchange(other.m_hFile, INVALID_HANDLE_VALUE)), m_strFileName(std::move(other.m_strFileName)) {}

CFile& CFile::operator=(CFile&& other) noexcept {
    if (this != &other) {
        if (m_hFile != INVALID_HANDLE_VALUE) ::CloseHandle(m_hFile);
        m_hFile = std::exchange(other.m_hFile, INVALID_HANDLE_VALUE);
        m_strFileName = std::move(other.m_strFileName);
    }
    return *this;
}

CFile::~CFile() {
    if (m_hFile != INVALID_HANDLE_VALUE) ::CloseHandle(m_hFile);
}

BOOL CFile::Open(const char* pszFileName, UINT nOpenFlags, CFileException* pError) {
    if (m_hFile != INVALID_HANDLE_VALUE) ::CloseHandle(std::exchange(m_hFile, INVALID_HANDLE_VALUE));
    m_strFileName = pszFileName;
    m_hFile = ::CreateFileA(pszFileName, AccessOf(nOpenFlags), ShareOf(nOpenFlags), nullptr, DispositionOf(nOpenFlags),
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_hFile != INVALID_HANDLE_VALUE) return TRUE;
    if (pError) {
        LONG error = static_cast<LONG>(::GetLastError());
        *pError = CFileException(CFileException::OsErrorToException(error), error, pszFileName);
    }
    return FALSE;
}

UINT CFile::Read(void* pBuf, UINT nCount) {
    DWORD read = 0;
    if (nCount && !::ReadFile(m_hFile, pBuf, nCount, &read, nullptr)) ThrowLastError();
    return read;
}

void CFile::Write(const void* pBuf, UINT nCount) {
    DWORD written = 0;
    if (nCount && !::WriteFile(m_hFile, pBuf, nCount, &written, nullptr)) ThrowLastError();
    if (written != nCount) CFileException::ThrowOsError(ERROR_DISK_FULL, m_strFileName);
}

ULONGLONG CFile::GetLength() const {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(m_hFile, &size)) ThrowLastError();
    return static_cast<ULONGLONG>(size.QuadPart);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
    LARGE_INTEGER distance, position;
    distance.QuadPart = lOff;
    if (!::SetFilePointerEx(m_hFile, distance, &position, nFrom)) ThrowLastError();
    return static_cast<ULONGLONG>(position.QuadPart);
}

void CFile::Close() {
    if (m_hFile == INVALID_HANDLE_VALUE) return;
    if (!::CloseHandle(std::exchange(m_hFile, INVALID_HANDLE_VALUE))) ThrowLastError();
}

void CFile::ThrowLastError() const {
    CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
}
