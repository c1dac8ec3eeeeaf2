#include "framework/MessageBox.h"

#include "framework/String.h"
#include "framework/WinApp.h"

namespace {

CString DefaultCaption() {
    if (CWinApp* app = AfxGetApp(); app && !app->m_strAppName.IsEmpty()) return app->m_strAppName;
    char path[MAX_PATH] = {};
    DWORD length = ::GetModuleFileNameA(AfxGetInstanceHandle(), path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return CString();
    CString name(path);
    name = name.Mid(name.ReverseFind('\\') + 1);
    int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

}  // namespace

int AfxMessageBox(HWND hWndOwner, const char* pszText, UINT nType, const char* pszCaption) {
    if (pszCaption) return ::MessageBoxA(hWndOwner, pszText, pszCaption, nType);
    return ::MessageBoxA(hWndOwner, pszText, DefaultCaption(), nType);
}
