// The bases update run through the updater library: the settings record handed to it, the run
// itself and the two callbacks the updater reports through.
#pragma once

#include <windows.h>

#include <cstddef>

#include "Plugins/PluginZNT/engine/UpdaterBinding.h"
#include "Plugins/PluginZNT/settings/UpdaterProxy.h"

class ZanthorDataScanningInterface;

#pragma pack(push, 1)
// The updater's settings record, 164 bytes in the updater's layout. The meaning of the fields
// is the updater's; fields without a name here are never written by the plug-in.
struct UpdaterSettings {
    BYTE reserved00[8];
    const char* pszComponents;  // 0x08
    BYTE reserved0c[4];
    BYTE bOption10;  // 0x10
    BYTE reserved11[23];
    const char* pszPlatforms;  // 0x28
    BYTE reserved2c[4];
    const char* pszIndexFile;  // 0x30
    const char* pszIndexName;  // 0x34
    BYTE reserved38[8];
    DWORD dwOption40;  // 0x40
    BYTE reserved44[4];
    const char* pszDownloadFolder;  // 0x48
    const char* pszBasesFolder;     // 0x4c
    const char* pszTqrvFolder;      // 0x50
    BYTE reserved54[4];
    DWORD dwOption58;  // 0x58
    BYTE reserved5c[7];
    BYTE bOption63;            // 0x63
    UpdaterProxyBlock proxy;   // 0x64
    BYTE bOption7c;            // 0x7c
    BYTE bOption7d;            // 0x7d
    BYTE reserved7e[2];
    DWORD dwOption80;  // 0x80
    BYTE bOption84;    // 0x84
    BYTE reserved85[31];
};
#pragma pack(pop)
static_assert(sizeof(UpdaterSettings) == 164, "the updater's 164-byte settings record");
static_assert(offsetof(UpdaterSettings, pszComponents) == 0x08, "component list");
static_assert(offsetof(UpdaterSettings, bOption10) == 0x10, "option at 0x10");
static_assert(offsetof(UpdaterSettings, pszPlatforms) == 0x28, "platform list");
static_assert(offsetof(UpdaterSettings, pszIndexFile) == 0x30, "index file");
static_assert(offsetof(UpdaterSettings, pszIndexName) == 0x34, "index name");
static_assert(offsetof(UpdaterSettings, dwOption40) == 0x40, "option at 0x40");
static_assert(offsetof(UpdaterSettings, pszDownloadFolder) == 0x48, "download folder");
static_assert(offsetof(UpdaterSettings, pszBasesFolder) == 0x4c, "bases folder");
static_assert(offsetof(UpdaterSettings, pszTqrvFolder) == 0x50, "TQRV folder");
static_assert(offsetof(UpdaterSettings, dwOption58) == 0x58, "option at 0x58");
static_assert(offsetof(UpdaterSettings, bOption63) == 0x63, "option at 0x63");
static_assert(offsetof(UpdaterSettings, proxy) == 0x64, "proxy block");
static_assert(offsetof(UpdaterSettings, bOption7c) == 0x7c, "option at 0x7c");
static_assert(offsetof(UpdaterSettings, bOption7d) == 0x7d, "option at 0x7d");
static_assert(offsetof(UpdaterSettings, dwOption80) == 0x80, "option at 0x80");
static_assert(offsetof(UpdaterSettings, bOption84) == 0x84, "option at 0x84");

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
