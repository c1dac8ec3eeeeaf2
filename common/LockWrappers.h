// The lock wrappers over the Win32 mutex calls, and each thread's lock source location.
#pragma once

#include <windows.h>

#include "framework/String.h"

// Waits once for the mutex; an abandoned mutex counts as acquired, since the caller owns it.
bool LockWait(HANDLE hMutex, const char* pszObjectName, DWORD dwTimeout);
// False for a NULL handle and for a mutex that the calling thread does not own.
bool LockRelease(HANDLE hMutex);
// For a mutex the caller already owns and whose nesting it counts itself: the analyser's
// hooks run as for LockWait and LockRelease, the mutex is neither waited for nor released.
bool LockWaitHeld(HANDLE hMutex, const char* pszObjectName);
bool LockReleaseHeld(HANDLE hMutex);  // false for a NULL handle
// A NULL handle is ignored.
void LockCloseHandle(HANDLE hMutex, const char* pszObjectName);

// "file(line)", cut to 127 characters; recorded only while the lock analyser is on.
void SetLockLocation(const char* pszFile, unsigned nLine);
CString GetLockLocation();
void ClearLockLocation();
