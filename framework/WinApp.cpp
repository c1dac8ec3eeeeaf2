#include "framework/WinApp.h"

namespace {
CWinApp* g_pApp = nullptr;
}  // namespace

CWinApp::CWinApp(const char* pszAppName) : m_strAppName(pszAppName) {
    if (!g_pApp) g_pApp = this;
}

CWinApp::~CWinApp() {
    if (g_pApp == this) g_pApp = nullptr;
}

CWinApp* AfxGetApp() { return g_pApp; }

HINSTANCE AfxGetInstanceHandle() {
    // The allocation base of a static of our own is this module's handle.
    static const char anchor = 0;
    MEMORY_BASIC_INFORMATION info{};
    if (!::VirtualQuery(&anchor, &info, sizeof info)) return nullptr;
    return static_cast<HINSTANCE>(info.AllocationBase);
}

BOOL AfxModuleStartup(HINSTANCE hInstance) {
    CWinApp* app = AfxGetApp();
    if (!app) return TRUE;
    app->m_hInstance = hInstance;
    return app->InitInstance();
}

void AfxModuleTerminate() {
    if (CWinApp* app = AfxGetApp()) app->ExitInstance();
}
