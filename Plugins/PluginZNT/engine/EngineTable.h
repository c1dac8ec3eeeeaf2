// The engine library's binding: its 76 entries in one process-wide table of function
// pointers, bound whole on the first reference and reset whole on the last.
#pragma once

#include <windows.h>

struct CScanResult;
struct EngineBasesRecord;
struct ScanContext;

constexpr int kEngineEntryCount = 76;

// Until the library is bound, every entry points at a default of its argument count
// that returns E_NOTIMPL (0x80004001).
extern FARPROC g_engineFunctions[kEngineEntryCount];
extern HMODULE g_hEngineModule;
extern int g_nEngineRefs;
// False while the table holds its defaults, also when a failed free left a reference counted.
extern bool g_bEngineBound;

void ResetEngineTable();
// Looks all 76 names up; any missing one resets the whole table and gives false.
bool BindEngineExports(HMODULE hModule);
// The folder may be null or empty (the host executable's folder is used then).
bool LoadEngineLibraryA(const char* pszFolder);
// While a library that could not be freed is still counted, loads fail
// (ERROR_DLL_INIT_FAILED) and the count stays.
bool LoadEngineLibrary(const wchar_t* pszFolder);
bool UnloadEngineLibrary();

// The engine's callback as the plug-in registers it: its context is the ScanContext.
typedef int(__cdecl* ScanCallbackFn)(DWORD dwType, DWORD dwCode, DWORD dwUnused1, const char* pszObject,
                                     const char* pszText, DWORD dwUnused2, DWORD dwUnused3, ScanContext* pContext);

// Typed calls of the entries the plug-in uses, through the table.
HRESULT ZntDeinitialize();                                           // "zntef03"
HRESULT ZntScanFile(const char* pszPath, DWORD dw4, DWORD dwFlags, DWORD dw1, DWORD dwMinus1, ScanContext* pContext,
                    DWORD* pRequest, CScanResult* pResult);           // "zntef05"
HRESULT ZntScanMemory(const void* pData, DWORD cbData, DWORD dw4, DWORD dwFlags, DWORD dw1, DWORD dwMinus1,
                      ScanContext* pContext, DWORD* pRequest, CScanResult* pResult);  // "zntef07"
HRESULT ZntGetVersion(DWORD* pdwVersion, DWORD* pdwBuild);          // "zntef11"
HRESULT ZntGetDatabasesInfo(EngineBasesRecord* pRecord);            // "zntef14"
HRESULT ZntReleaseQuickScan();                                      // "zntef31"
HRESULT ZntCancel(DWORD dwRequest);                                 // "zntef32"
HRESULT ZntAfterInitialise(DWORD dwOne);                            // "zntef38"
HRESULT ZntInitialize(DWORD dw0, const char* pszBasesFolder, DWORD dwFlags, DWORD dw1, DWORD dw10, DWORD dwMinus1,
                      ScanCallbackFn pfnCallback, DWORD dw0b, DWORD dw1b);  // "zntef53"

// The engine callback that the plug-in registers at initialisation.
int __cdecl ScanCallback(DWORD dwType, DWORD dwCode, DWORD dwUnused1, const char* pszObject, const char* pszText,
                         DWORD dwUnused2, DWORD dwUnused3, ScanContext* pContext);
