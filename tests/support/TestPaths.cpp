#include "tests/support/TestPaths.h"

#include <windows.h>

std::string TestExecutableFolder() {
    char path[MAX_PATH];
    DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path, n < sizeof path ? n : 0);
    folder.resize(folder.find_last_of('\\') + 1);
    return folder;
}

std::string TestFolder(const char* pszName) { return TestExecutableFolder() + pszName + "\\"; }

std::string PathFromTest(const std::string& strRelative) {
    std::string relative = strRelative;
    for (char& c : relative)
        if (c == '/') c = '\\';
    char full[MAX_PATH];
    DWORD n = ::GetFullPathNameA((TestExecutableFolder() + relative).c_str(), sizeof full, full, nullptr);
    return n && n < sizeof full ? std::string(full, n) : std::string();
}
