// The bases update run through the updater library: the settings record handed to it, the run
// itself and the two callbacks the updater reports through.
#pragma once

#include <windows.h>

#include "Plugins/PluginZNT/engine/UpdaterBinding.h"
#include "Plugins/PluginZNT/settings/UpdaterProxy.h"

class ZanthorDataScanningInterface;

// Keeps the last run's values, except the pointers into a run's or an interface's storage
// (the three folders and the proxy block), which every run sets back to zero at its end.
extern UpdaterSettings g_updaterSettings;

// Each folder text handed to the updater, with its terminator.
constexpr size_t kUpdaterFolderBytes = 260;

// One bases update with the folders and proxy of the interface's snapshot: DSA_OK when it ran
// or there was nothing to update, DSA_ERROR_FAILED otherwise. Runs wait for each other.
DWORD RunBasesUpdate(ZanthorDataScanningInterface& o);

int __cdecl UpdaterJournalCallback(int nType, const UpdaterJournalEvent* pEvent);
// The updater's own log lines are dropped.
void __cdecl UpdaterLogCallback(const char* pszText);
