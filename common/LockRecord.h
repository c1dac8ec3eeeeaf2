// CLockRecord: one thread's relation to one lock object, as the lock analyser models it.
#pragma once

#include <windows.h>

#include "framework/Object.h"
#include "framework/String.h"

class CLockRecord : public CObject {
public:
    // A waiting record of the calling thread, stamped with its location and the tick now.
    CLockRecord(HANDLE hObject, const char* pszObjectName);
    CLockRecord(const CLockRecord&) = delete;
    CLockRecord& operator=(const CLockRecord&) = delete;
    // Clears the calling thread's lock location: records are destroyed by their own thread.
    ~CLockRecord() override;

    // The object name; an empty one is replaced for good by the handle as "[%u]".
    const CString& GetObjectName();

    HANDLE m_hObject;
    DWORD m_dwThreadId;
    int m_nLockCount = 0;  // 0 while waiting, n while held n times over
    CString m_strThreadName;
    CString m_strObjectName;
    CString m_strLockLocation;
    DWORD m_dwTick;  // creation, then the first acquisition
};

// No thread of the system is named: always "".
CString GetLockThreadName();
