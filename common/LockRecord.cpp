/*
 * Fills a waiting record from the calling thread's own id, location and tick, so the thread that
 * requests the lock must construct it.
 */
#include "common/LockRecord.h"

#include "common/LockWrappers.h"

CLockRecord::CLockRecord(HANDLE hObject, const char* pszObjectName)
    : m_hObject(hObject),
      m_dwThreadId(::GetCurrentThreadId()),
      m_strThreadName(GetLockThreadName()),
      m_strObjectName(pszObjectName),
      m_strLockLocation(GetLockLocation()),
      m_dwTick(::GetTickCount()) {}

CLockRecord::~CLockRecord() { ClearLockLocation(); }

const CString& CLockRecord::GetObjectName() {
    // Handle 0x1A4 becomes "[420]", which then serves as the name in the precedence table.
    if (m_strObjectName.IsEmpty()) m_strObjectName.Format("[%u]", unsigned(UINT_PTR(m_hObject)));
    return m_strObjectName;
}

CString GetLockThreadName() { return CString(); }
