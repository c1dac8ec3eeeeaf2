#include "framework/File.h"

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

BOOL CFile::Open(const char* pszFileName, UINT nOpenFlags, CFileException* pError) {
    m_file.Reset();
    m_strFileName = pszFileName;
    m_file.Reset(::CreateFileA(pszFileName, AccessOf(nOpenFlags), ShareOf(nOpenFlags), nullptr, DispositionOf(nOpenFlags),
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (m_file) return TRUE;
    if (pError) {
        LONG error = static_cast<LONG>(::GetLastError());
        *pError = CFileException(CFileException::OsErrorToException(error), error, pszFileName);
    }
    return FALSE;
}

UINT CFile::Read(void* pBuf, UINT nCount) {
    DWORD read = 0;
    if (nCount && !::ReadFile(m_file.Get(), pBuf, nCount, &read, nullptr)) ThrowLastError();
    return read;
}

void CFile::Write(const void* pBuf, UINT nCount) {
    DWORD written = 0;
    if (nCount && !::WriteFile(m_file.Get(), pBuf, nCount, &written, nullptr)) ThrowLastError();
    if (written != nCount) CFileException::ThrowOsError(ERROR_DISK_FULL, m_strFileName);
}

ULONGLONG CFile::GetLength() const {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(m_file.Get(), &size)) ThrowLastError();
    return static_cast<ULONGLONG>(size.QuadPart);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
    LARGE_INTEGER distance, position;
    distance.QuadPart = lOff;
    if (!::SetFilePointerEx(m_file.Get(), distance, &position, nFrom)) ThrowLastError();
    return static_cast<ULONGLONG>(position.QuadPart);
}

void CFile::Close() {
    if (m_file && !::CloseHandle(m_file.Release())) ThrowLastError();
}

void CFile::ThrowLastError() const {
    CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
}
