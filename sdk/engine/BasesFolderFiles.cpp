/*
 * Decides which files of a folder count as bases files, puts them in a fixed order and reads a
 * file in one piece with a size limit.
 */
#include "sdk/engine/BasesFolderFiles.h"

#include <algorithm>
#include <cstring>

#include "framework/UniqueHandle.h"

namespace {

constexpr char kExtension[] = ".znb";

// The pattern "*.znb" also finds longer extensions through short names; check the real one.
bool HasBasesExtension(const char* pszName) {
    size_t n = strlen(pszName), nExt = sizeof(kExtension) - 1;
    // For "a.znb" the last 4 of 5 characters are compared, ignoring case. A file named just ".znb"
    // is refused, since something must precede the extension.
    return n > nExt && lstrcmpiA(pszName + n - nExt, kExtension) == 0;
}

}  // namespace

std::string JoinPath(const std::string& strFolder, const std::string& strName) {
    std::string path = strFolder;
    // An empty folder gives the bare name; a separator in front would turn it into a path from the
    // root of the drive.
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    return path + strName;
}

std::vector<WIN32_FIND_DATAA> ListBasesFiles(const std::string& strFolder) {
    std::vector<WIN32_FIND_DATAA> files;
    WIN32_FIND_DATAA fd;
    CUniqueFind find(FindFirstFileA(JoinPath(strFolder, "*.znb").c_str(), &fd));
    if (!find) return files;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && HasBasesExtension(fd.cFileName))
            files.push_back(fd);
    } while (FindNextFileA(find.Get(), &fd));
    // The system promises no order for the search. strcmp goes by byte value, so "B.znb" comes
    // before "a.znb".
    std::sort(files.begin(), files.end(), [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
        return strcmp(a.cFileName, b.cFileName) < 0;
    });
    return files;
}

DWORD ReadSmallFile(const std::string& strPath, size_t cbMax, std::string& strContent) {
    // Sharing leaves out writing, so the open fails while another process has the file open for
    // writing, and no writer can open it during the read. Renaming or deleting it stays possible.
    CUniqueFile file(CreateFileA(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return GetLastError();
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.Get(), &size)) return GetLastError();
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (static_cast<ULONGLONG>(size.QuadPart) > cbMax) return ERROR_FILE_TOO_LARGE;
    std::string text(static_cast<size_t>(size.QuadPart), '\0');
    DWORD cbRead = 0;
    // An empty file skips the read; cbRead stays 0, equals the size, and the result is success
    // with empty content.
    if (!text.empty() && !ReadFile(file.Get(), &text[0], static_cast<DWORD>(text.size()), &cbRead, nullptr))
        return GetLastError();
    if (cbRead != text.size()) return ERROR_READ_FAULT;  // the file shrank while it was read
    strContent = std::move(text);
    return ERROR_SUCCESS;
}
