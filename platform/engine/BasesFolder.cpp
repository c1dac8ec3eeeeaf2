/*
 * Turns a folder into one set of bases, or into a text stamp of its state. Both walk the same
 * listing, so the stamp also covers files that a load would reject, and repairing one of them
 * changes it.
 */
#include "platform/engine/BasesFolder.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "sdk/engine/BasesFolderFiles.h"

std::shared_ptr<const CBases> LoadBasesFolder(const std::string& strFolder) {
    std::vector<CBasesFile> valid;
    for (const WIN32_FIND_DATAA& fd : ListBasesFiles(strFolder)) {
        std::string text;
        if (ReadSmallFile(JoinPath(strFolder, fd.cFileName), kMaxBasesFileBytes, text) != ERROR_SUCCESS) continue;
        std::optional<CBasesFile> file = ParseBasesFile(text);
        if (file) valid.push_back(std::move(*file));
    }
    return std::make_shared<const CBases>(std::move(valid));
}

std::string BasesFolderStamp(const std::string& strFolder) {
    std::string stamp;
    for (const WIN32_FIND_DATAA& fd : ListBasesFiles(strFolder)) {
        // Four 32-bit values need at most 40 digits; with five separators and the terminator that
        // is 46 of the 64 bytes.
        char szEntry[64];
        std::snprintf(szEntry, sizeof(szEntry), "|%lu:%lu:%lu:%lu;", fd.nFileSizeHigh, fd.nFileSizeLow, fd.ftLastWriteTime.dwHighDateTime,
                  fd.ftLastWriteTime.dwLowDateTime);
        stamp += fd.cFileName;
        stamp += szEntry;
    }
    return stamp;
}
