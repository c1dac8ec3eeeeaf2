/*
 * Writes a file so that a failed write leaves nothing behind, and renames a finished file over its
 * target.
 */
#include "platform/updater/UpdateFiles.h"

#include "framework/UniqueHandle.h"

bool IsFolder(const std::string& strPath) {
    DWORD dwAttributes = GetFileAttributesA(strPath.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so the directory test alone would take a missing
    // path for a folder.
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

DWORD WriteWholeFile(const std::string& strPath, const std::string& strContent) {
    DWORD dwError = ERROR_SUCCESS;
    {
        CUniqueFile file(CreateFileA(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return GetLastError();
        DWORD cbWritten = 0;
        if (!WriteFile(file.Get(), strContent.data(), static_cast<DWORD>(strContent.size()), &cbWritten, nullptr) ||
            !FlushFileBuffers(file.Get()))
            dwError = GetLastError();
        else if (cbWritten != strContent.size())
            dwError = ERROR_WRITE_FAULT;
    }
    // The handle is closed by the end of the block above. It was opened with share mode 0, so
    // deleting the file while it was still open would fail.
    if (dwError != ERROR_SUCCESS) DeleteFileA(strPath.c_str());
    return dwError;
}

DWORD MoveIntoPlace(const std::string& strFrom, const std::string& strTo) {
    // No MOVEFILE_COPY_ALLOWED: a copy across volumes would show a half-written file.
    if (MoveFileExA(strFrom.c_str(), strTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return ERROR_SUCCESS;
    return GetLastError();
}
