// The entry point of a DLL built on the framework: the runtime has constructed the
// static objects before the attach call, and destroys them after the detach call.
#include "framework/WinApp.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID) {
    switch (dwReason) {
        case DLL_PROCESS_ATTACH:
            ::DisableThreadLibraryCalls(hInstance);
            return AfxModuleStartup(hInstance);
        case DLL_PROCESS_DETACH:
            AfxModuleTerminate();
            return TRUE;
        default:
            return TRUE;
    }
}
