#include "framework/FolderBrowser.h"

bool BrowseForFolder(HWND hWndOwner, const char* pszTitle, UINT ulFlags, CString& strPath) {
    char displayName[MAX_PATH] = {};
    BROWSEINFOA info{};
    info.hwndOwner = hWndOwner;
    info.pszDisplayName = displayName;
    info.lpszTitle = pszTitle;
    info.ulFlags = ulFlags;
    // The browser wants COM in a single-threaded apartment; a thread already in one keeps it.
    HRESULT hrCom = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    PIDLIST_ABSOLUTE pidl = ::SHBrowseForFolderA(&info);
    if (SUCCEEDED(hrCom)) ::CoUninitialize();
    if (!pidl) return false;
    char path[MAX_PATH] = {};
    bool hasPath = ::SHGetPathFromIDListA(pidl, path) != FALSE;
    ::CoTaskMemFree(pidl);
    if (hasPath) strPath = path;
    return hasPath;
}
