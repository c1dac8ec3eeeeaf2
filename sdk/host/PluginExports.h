// The eight entry points a data-scanning plug-in exports, by name, with the C calling
// convention; the host binds them at run time.
#pragma once

#include <windows.h>

class IDataScanningInterface;

extern "C" {
IDataScanningInterface* __cdecl PlugFabricateInterface();
int __cdecl PlugReleaseInterface(IDataScanningInterface* pInterface);
int __cdecl PlugStart(int nConsole, int nNotFirstRun);
int __cdecl PlugStop();
int __cdecl PlugMode();
DWORD __cdecl PlugApiVersion(DWORD dwHostVersion);
const char* __cdecl PlugDisplayName();
bool __cdecl PlugSupportsService(int nService);
}
