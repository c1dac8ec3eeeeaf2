// The updater library's binding: its eleven entries bound by name, reference counted, and the
// typed calls of the four entries the plug-in uses.
#pragma once

#include <windows.h>

#include "sdk/updater/UpdaterApi.h"

// One pointer per entry, all null while nothing is bound.
struct UpdaterEntries {
#define ZNT_UPDATER_POINTER(name) FARPROC pfn##name;
    ZNT_UPDATER_ENTRIES(ZNT_UPDATER_POINTER)
#undef ZNT_UPDATER_POINTER
};

// Process-wide and unsynchronised: the update run, one at a time, is their only user.
extern HMODULE g_hUpdaterModule;
extern int g_nUpdaterRefs;
extern UpdaterEntries g_updaterEntries;

// Loads "UpdSdk.dll" from the folder (null or empty: the bare name) and binds every entry; a
// second call only counts a reference. A path over 260 bytes fails with ERROR_PATH_NOT_FOUND;
// a missing entry frees the library again and leaves the lookup's error.
bool LoadUpdaterLibrary(const char* pszFolder);
// Drops one reference; the last frees the library and clears the entries. False when unbound.
bool UnloadUpdaterLibrary();

// The entries' results, or E_NOTIMPL (0x80004001) while unbound.
HRESULT UpdInitializeEx(void* pSettings, int nSecond, UpdaterJournalFn pfnJournal, const char* pszFolder, int nFifth);
HRESULT UpdSetLogCallback(UpdaterLogFn pfnLog);
HRESULT UpdDoDownload();  // 10: there was nothing to update
HRESULT UpdUninitialize();
