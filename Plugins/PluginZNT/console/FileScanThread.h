// CFileScanThread: the quick scan's worker. It walks a folder tree (or scans one file) with
// the engine on a thread of its own and reports every step as a posted progress record.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "Plugins/PluginZNT/engine/ScanJob.h"
#include "framework/WinThread.h"
#include "sdk/engine/EngineApi.h"

// The message that carries a heap CScanJob in wParam; the receiver frees it when m_bOwned,
// with ReleaseScanRecord.
constexpr UINT WM_SCAN_PROGRESS = WM_USER + 1;

// Record types, in CScanJob::m_progress.m_nFirst.
enum ScanEventType {
    SCAN_EVENT_START = 1,
    SCAN_EVENT_FOLDER = 2,
    SCAN_EVENT_FOLDER_DONE = 3,
    SCAN_EVENT_FILE = 4,
    SCAN_EVENT_RESULT = 5,
    SCAN_EVENT_ERROR = 6,
    SCAN_EVENT_FINISHED = 8,
};

enum ScanModeFlags { SCAN_MODE_RECURSE = 1, SCAN_MODE_CURE = 4 };

// The engine's answer for a path it cannot take whole (longer than MAX_PATH - 1).
constexpr HRESULT kPathTooLong = HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
// A file whose name has no form in the ANSI code page that names it and nothing else.
constexpr HRESULT kNoExactName = HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION);
// The records a worker may have posted and not yet seen handled; past this it waits until
// its receiver has handled them all, so the receiver's queue empties and input gets through.
constexpr LONG kMaxUnhandledRecords = 64;

// Counts the records a worker has posted and its receiver not yet released.
class CRecordGate {
public:
    // Before a post: waits while the receiver is behind, unless the gate was opened.
    void Enter();
    // A record was handled or freed.
    void Leave();
    // From now on Enter never waits (the scan is being stopped).
    void Open();

private:
    // The count alone on the way of every record; the lock only when the worker waits.
    std::atomic<LONG> m_nUnhandled{0};
    std::atomic<bool> m_bWaiting{false};
    std::atomic<bool> m_bOpen{false};
    std::mutex m_mutex;
    std::condition_variable m_drained;
};

// What the walk saw of a file when it found it, for a check before the file is deleted.
struct CFileFacts {
    DWORD dwAttributes = INVALID_FILE_ATTRIBUTES;
    ULONGLONG nSize = 0;
    FILETIME ftLastWrite{};
    // The path the shell can be given for exactly this file; empty when there is none.
    std::wstring strShellPath;
};

// Every record the worker posts: the flow's record, with the facts of its file.
struct CFileScanRecord : CScanJob {
    CFileFacts m_facts;
    std::shared_ptr<CRecordGate> m_pGate;
};

// Frees a record of the worker and tells its worker that it was handled.
void ReleaseScanRecord(CScanJob* pJob);

class CFileScanThread : public CWinThread {
public:
    explicit CFileScanThread(const char* pszPath);
    ~CFileScanThread() override = default;

    // Stores the target and starts the thread; false when no thread was created.
    bool Start(UINT uMessage, HWND hWnd);
    // The whole scan; always false, so the thread ends without a message loop.
    BOOL InitInstance() override;
    // On the console's thread: stops the walk at its next entry and cancels the engine's
    // request in hand. Always true.
    bool Abort();
    // True also when the attributes cannot be read.
    bool IsDirectory() const;

    // A path of the walk: as shown, in full as the system has it, and whether the shown form
    // names exactly that item (no device name, no trailing dot or blank, exact in ANSI).
    struct CWalkPath {
        std::string strShown;
        std::wstring strFull;
        bool bExact = true;
    };

    void ScanFolder(const CWalkPath& folder);
    void ScanOneFile(const CWalkPath& file, const CFileFacts& facts, float fPercent);
    // Allocate a record and hand it to the window; a record that cannot be posted is freed here.
    void PostProgress(const char* pszName, int nKind, int nType, float fPercent);
    void PostResult(const char* pszName, int nKind, int nType, const CScanResult* pResult, float fPercent,
                    const CFileFacts* pFacts = nullptr);

    // Shared with the console's thread without a lock: the engine writes the handle during
    // a scan and Abort reads it; Abort sets the stop flag and the walk reads it.
    volatile DWORD m_hRequest = 0;
    std::atomic<BYTE> m_bStop{0};
    HWND m_hWndTarget = nullptr;
    UINT m_uMessage = 0;
    int m_nMode = SCAN_MODE_RECURSE;
    // The four content flags, no heuristics.
    int m_nScanMask = int(kScanFlagPacked | kScanFlagArchives | kScanFlagEmailDatabase | kScanFlagEmailPlain);
    int m_nFifthArgument = -1;
    int m_nSecondArgument = 4;
    std::string m_strPath;

protected:
    // The attributes the walk goes by for a found entry; the find data's own.
    virtual DWORD EntryAttributes(const WIN32_FIND_DATAW& found) const { return found.dwFileAttributes; }

private:
    bool Stopping() const { return m_bStop.load() != 0; }
    void PostError(const char* pszName, int nKind, HRESULT hr, CScanResult result, float fPercent,
                   const CFileFacts* pFacts = nullptr);

    std::shared_ptr<CRecordGate> m_pGate = std::make_shared<CRecordGate>();
};
