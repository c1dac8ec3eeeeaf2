#include "framework/SystemLibrary.h"

#include <cstring>

#include "framework/String.h"

HMODULE AfxLoadSystemLibrary(const char* pszFileName) {
    if (!pszFileName || !*pszFileName || std::strpbrk(pszFileName, "\\/:")) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    char folder[MAX_PATH];
    UINT length = ::GetSystemDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    CString path(folder);
    path += '\\';
    path += pszFileName;
    return ::LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
