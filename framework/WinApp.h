// CWinApp: the application base class and the module's start-up and termination.
#pragma once

#include <windows.h>

#include "framework/String.h"

class CWnd;

// The bases of help data: WinHelp takes a resource's help as its id plus kResourceHelpBase
// (F1) and a command's as its id plus kCommandHelpBase.
constexpr DWORD kResourceHelpBase = 0x20000;
constexpr DWORD kCommandHelpBase = 0x10000;

class CWinApp {
public:
    explicit CWinApp(const char* pszAppName = nullptr);
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    virtual ~CWinApp();

    // Instance initialisation after the static objects: the base does nothing more and succeeds.
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
    // Help for a context (HELP_CONTEXT and the id); the base has no help to show.
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT) {
        (void)dwData;
        (void)nCmd;
    }

    CString m_strAppName;
    HINSTANCE m_hInstance = nullptr;
    CWnd* m_pMainWnd = nullptr;  // the window that owns the application's others; none by default
};

// The application object, or null before it is constructed and after it is destroyed.
CWinApp* AfxGetApp();

// The module that holds the framework's code (the DLL or EXE it is linked into).
HINSTANCE AfxGetInstanceHandle();

// Called from the module's entry point: start-up runs the application's
// InitInstance, termination its ExitInstance. Start-up returns false when
// InitInstance fails.
BOOL AfxModuleStartup(HINSTANCE hInstance);
void AfxModuleTerminate();
