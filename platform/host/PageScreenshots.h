// CPageScreenshots: pictures of the configuration dialog's pages, taken from a second thread
// while the dialog runs modally on the thread that creates this object. Each navigator item
// is selected in turn and the dialog saved as FOLDER\console-NN-ITEM.png; then the dialog is
// closed as its close box closes it (cancelled).
#pragma once

#include <windows.h>

#include <string>

#include "framework/UniqueHandle.h"

class CPageScreenshots {
public:
    // Starts the thread, which waits for the dialog; throws CHostError when it cannot.
    explicit CPageScreenshots(const std::string& strFolder);
    ~CPageScreenshots();  // Finish
    CPageScreenshots(const CPageScreenshots&) = delete;
    CPageScreenshots& operator=(const CPageScreenshots&) = delete;

    // Once the dialog has ended: stops waiting for it and joins the thread. True when the
    // dialog showed and every page was saved.
    bool Finish();

private:
    static DWORD WINAPI Run(void* pSelf);
    HWND WaitForDialog() const;
    bool SavePages(HWND hDialog) const;

    std::string m_strFolder;
    DWORD m_dwDialogThread;
    CUniqueHandle m_dialogEnded;
    CUniqueHandle m_thread;
    bool m_bSaved = false;
};
