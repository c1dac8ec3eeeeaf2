// What the updater library shares with its callers: the settings record it reads, the journal and the result codes.
#pragma once

#include <windows.h>

#include <cstddef>

// The caller's settings record. The download reads two of its fields, each a pointer to a
// zero-terminated folder name of at most kUpdMaxFolderBytes bytes with the terminator.
constexpr size_t kUpdSettingsRecordBytes = 164;
constexpr size_t kUpdDownloadFolderOffset = 0x48;  // where files are written before their install
constexpr size_t kUpdBasesFolderOffset = 0x4c;     // the engine's bases folder
constexpr size_t kUpdMaxFolderBytes = 260;

// One journal report: a code and, where one belongs, a file or folder name.
struct UpdJournalEvent {
    LONG nCode;
    const char* pszText;  // null when nothing belongs to the code
};
static_assert(sizeof(UpdJournalEvent) == 8, "the journal event is a wire format");

// The caller's callbacks, C calling convention, called on the thread that runs the download.
typedef int(__cdecl* UpdJournalCallback)(int nType, const UpdJournalEvent* pEvent);
typedef void(__cdecl* UpdLogCallback)(const char* pszText);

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
