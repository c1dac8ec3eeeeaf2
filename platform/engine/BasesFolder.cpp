#include "platform/engine/BasesFolder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "common/UniqueHandle.h"

namespace {

constexpr char kExtension[] = ".znb";

std::string JoinPath(const std::string& strFolder, const char* pszName) {
    std::string path = strFolder;
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    return path + pszName;
}

// The pattern "*.znb" also finds longer extensions through short names; check the real one.
bool HasBasesExtension(const char* pszName) {
    size_t n = strlen(pszName), nExt = sizeof(kExtension) - 1;
    return n > nExt && lstrcmpiA(pszName + n - nExt, kExtension) == 0;
}

// The folder's bases files, in name order.
std::vector<WIN32_FIND_DATAA> ListBasesFiles(const std::string& strFolder) {
    std::vector<WIN32_FIND_DATAA> files;
    WIN32_FIND_DATAA fd;
    CUniqueFind find(FindFirstFileA(JoinPath(strFolder, "*.znb").c_str(), &fd));
    if (!find) return files;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && HasBasesExtension(fd.cFileName))
            files.push_back(fd);
    } while (FindNextFileA(find.Get(), &fd));
    std::sort(files.begin(), files.end(), [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
        return strcmp(a.cFileName, b.cFileName) < 0;
    });
    return files;
}

// The whole file, or nothing when it cannot be read or is larger than a bases file may be.
std::optional<std::string> ReadSmallFile(const std::string& strPath) {
    CUniqueFile file(CreateFileA(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    LARGE_INTEGER size;
    if (!file || !GetFileSizeEx(file.Get(), &size) || size.QuadPart > static_cast<LONGLONG>(kMaxBasesFileBytes))
        return std::nullopt;
    std::string text(static_cast<size_t>(size.QuadPart), '\0');
    DWORD cbRead = 0;
    if (!text.empty() && (!ReadFile(file.Get(), &text[0], static_cast<DWORD>(text.size()), &cbRead, nullptr) ||
                          cbRead != text.size()))
        return std::nullopt;
    return text;
}

}  // namespace

std::shared_ptr<const CBases> LoadBasesFolder(const std::string& strFolder) {
    std::vector<CBasesFile> valid;
    for (const WIN32_FIND_DATAA& fd : ListBasesFiles(strFolder)) {
        std::optional<std::string> text = ReadSmallFile(JoinPath(strFolder, fd.cFileName));
        std::optional<CBasesFile> file = text ? ParseBasesFile(*text) : std::nullopt;
        if (file) valid.push_back(std::move(*file));
    }
    return std::make_shared<const CBases>(std::move(valid));
}

std::string BasesFolderStamp(const std::string& strFolder) {
    std::string stamp;
    for (const WIN32_FIND_DATAA& fd : ListBasesFiles(strFolder)) {
        char szEntry[64];
        std::snprintf(szEntry, sizeof(szEntry), "|%lu:%lu:%lu:%lu;", fd.nFileSizeHigh, fd.nFileSizeLow, fd.ftLastWriteTime.dwHighDateTime,
                  fd.ftLastWriteTime.dwLowDateTime);
        stamp += fd.cFileName;
        stamp += szEntry;
    }
    return stamp;
}
