/*
 * Finds the staged deployment, takes an infected sample out of its bases and copies folder trees.
 * Paths are joined by plain concatenation, so folder arguments need their trailing backslash.
 */
#include "StagedFiles.h"

#include <windows.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "sdk/engine/BasesFile.h"
#include "tests/support/TestPaths.h"

std::string StageFolder() { return PathFromTest(ZNT_STAGE_FROM_TESTS) + "\\"; }

// The sample comes from the staged bases themselves, so the repository keeps no second copy.
InfectedSample StagedInfectedSample() {
    // Binary mode keeps line ends unchanged, so the parser sees the exact bytes of the file.
    std::ifstream file(StageFolder() + "bin\\Bases\\main.znb", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    std::optional<CBasesFile> bases = ParseBasesFile(text.str());
    if (bases)
        for (const CSignature& signature : bases->signatures)
            if (signature.nKind == 1) return InfectedSample{signature.strPattern, signature.strName};
    // Reached both when the bases don't parse and when no signature has kind 1, so callers never
    // get an empty sample.
    throw std::runtime_error("the staged bases hold no signature of an infected file");
}

namespace {

// Calls visit(name, isFolder) for each entry of the folder but "." and "..".
template <class F>
void ForEachEntry(const std::string& strFolder, F visit) {
    WIN32_FIND_DATAA found;
    HANDLE hFind = ::FindFirstFileA((strFolder + "*").c_str(), &found);
    if (hFind == INVALID_HANDLE_VALUE) return;
    // FindFirstFileA has already filled in the first entry, so it is visited before the next one
    // is fetched.
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..") visit(name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (::FindNextFileA(hFind, &found));
    ::FindClose(hFind);
}

}  // namespace

// The target folder must already exist; only subfolders are created.
bool CopyFolder(const std::string& strFrom, const std::string& strTo) {
    bool bCopied = true;
    ForEachEntry(strFrom, [&](const std::string& name, bool bFolder) {
        // The copy stands before bCopied in the condition, so an earlier failure doesn't keep
        // later entries from being copied. A subfolder that can't be created, for instance because
        // it already exists, is not entered and makes the result false.
        if (bFolder)
            bCopied = (::CreateDirectoryA((strTo + name).c_str(), nullptr) &&
                       CopyFolder(strFrom + name + "\\", strTo + name + "\\")) && bCopied;
        else
            bCopied = ::CopyFileA((strFrom + name).c_str(), (strTo + name).c_str(), FALSE) && bCopied;
    });
    return bCopied;
}
