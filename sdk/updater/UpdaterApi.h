// What the updater library shares with its callers: its entries, the settings record it
// reads, the journal and the result codes.
#pragma once

#include <windows.h>

#include <cstddef>

#include "sdk/updater/UpdaterEntries.h"

#pragma pack(push, 1)
// The proxy part of the settings record: 24 bytes, 4-byte pointers.
struct UpdaterProxyBlock {
    BYTE bUse;
    BYTE bAutoDetect;
    BYTE padding1[2];
    const char* pszAddress;
    INT32 nPort;
    const char* pszLoginName;
    const char* pszPassword;
    BYTE bBypassLocal;
    BYTE bRequiresAuth;
    BYTE bUseNtlm;
    BYTE padding2;
};
#pragma pack(pop)
static_assert(sizeof(UpdaterProxyBlock) == 24, "UpdaterProxyBlock is the updater's 24-byte record");
static_assert(offsetof(UpdaterProxyBlock, pszAddress) == 4 && offsetof(UpdaterProxyBlock, nPort) == 8 &&
                  offsetof(UpdaterProxyBlock, pszLoginName) == 12 && offsetof(UpdaterProxyBlock, pszPassword) == 16 &&
                  offsetof(UpdaterProxyBlock, bBypassLocal) == 20 && offsetof(UpdaterProxyBlock, bUseNtlm) == 22,
              "the proxy block's fields where the updater reads them");

#pragma pack(push, 1)
// The caller's settings record, 164 bytes. The meaning of the fields is the updater's; the
// ones without a name here are not used.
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
    const char* pszDownloadFolder;  // 0x48: where files are written before their install
    const char* pszBasesFolder;     // 0x4c: the engine's bases folder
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

// The download reads the two folder fields, each a zero-terminated name of at most
// kUpdMaxFolderBytes bytes with the terminator.
constexpr size_t kUpdSettingsRecordBytes = sizeof(UpdaterSettings);
constexpr size_t kUpdDownloadFolderOffset = offsetof(UpdaterSettings, pszDownloadFolder);
constexpr size_t kUpdBasesFolderOffset = offsetof(UpdaterSettings, pszBasesFolder);
constexpr size_t kUpdMaxFolderBytes = 260;

#pragma pack(push, 1)
// One progress or completion report: a code and, where one belongs, a file or folder name.
struct UpdaterJournalEvent {
    LONG nCode;
    const char* pszText;  // null when nothing belongs to the code
};
#pragma pack(pop)
static_assert(sizeof(UpdaterJournalEvent) == 8, "the updater's 8-byte journal event");

// The caller's callbacks, C calling convention, called on the thread that runs the download.
typedef int(__cdecl* UpdaterJournalFn)(int nType, const UpdaterJournalEvent* pEvent);
typedef void(__cdecl* UpdaterLogFn)(const char* pszText);

// Journal types: progress of the run, then one completion report with the run's result.
constexpr int kUpdJournalProgress = 3;
constexpr int kUpdJournalCompletion = 4;

// Progress codes; a run reports them in this order, 119 among the selection, 117 at most once.
enum UpdProgressCode : LONG {
    kUpdStarting = 110,        // the run begins
    kUpdSourceSelected = 100,  // text: the source folder
    kUpdSelecting = 118,       // comparing the source's bases with the installed ones
    kUpdFileRejected = 119,    // text: a source file that is no valid bases file; it is skipped
    kUpdDownloading = 103,     // text: the file, being written into the download folder
    kUpdDownloaded = 104,      // text: the file, complete in the download folder
    kUpdInstalling = 112,      // text: the file, being renamed into the bases folder
    kUpdNewFile = 105,         // text: the file, installed under a new name
    kUpdFileUpdated = 107,     // text: the file, installed in place of an older one
    kUpdFailed = 117,          // text: what failed, when a name belongs to it; the run ends
};

// Results of DoDownload, also the completion report's code: 0 bases installed, 10 the
// installed bases are already the newest, otherwise an HRESULT that says what failed.
constexpr LONG kUpdNothingToUpdate = 10;
