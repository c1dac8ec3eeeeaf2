// CFileScanThread: the quick scan's worker. It walks a folder tree (or scans one file) with
// the engine on a thread of its own and reports every step as a posted progress record.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

#include "Plugins/PluginZNT/engine/ScanJob.h"
#include "framework/WinThread.h"

// The message that carries a heap CScanJob in wParam; the receiver frees it when m_bOwned.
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

    void ScanFolder(const char* pszFolder);
    void ScanOneFile(const char* pszPath, float fPercent);
    // Allocate a record and hand it to the window; a record that cannot be posted is freed here.
    void PostProgress(const char* pszName, int nKind, int nType, float fPercent);
    void PostResult(const char* pszName, int nKind, int nType, const CScanResult* pResult, float fPercent);

    // Shared with the console's thread without a lock: the engine writes the handle during
    // a scan and Abort reads it; Abort sets the stop flag and the walk reads it.
    volatile DWORD m_hRequest = 0;
    std::atomic<BYTE> m_bStop{0};
    HWND m_hWndTarget = nullptr;
    UINT m_uMessage = 0;
    int m_nMode = SCAN_MODE_RECURSE;
    int m_nScanMask = 0x63;
    int m_nFifthArgument = -1;
    int m_nSecondArgument = 4;
    std::string m_strPath;

private:
    bool Stopping() const { return m_bStop.load() != 0; }
    void PostError(const char* pszName, int nKind, HRESULT hr, CScanResult result, float fPercent);
};
