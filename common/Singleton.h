// CSingleton: the process-wide object that serialises the lazy creation of mutexes.
#pragma once

#include <windows.h>

#include "framework/Object.h"

class CSingleton : public CObject {
public:
    CSingleton();  // creates m_hMutex; NULL when that fails
    CSingleton(const CSingleton&) = delete;
    CSingleton& operator=(const CSingleton&) = delete;
    ~CSingleton() override;

    // Creates the mutex into an empty slot under m_hMutex, so racing callers get one mutex.
    // Without m_hMutex, or when waiting for it fails, nothing is created and the result is FALSE;
    // otherwise the result of releasing m_hMutex.
    BOOL CreateMutexOnce(const char* pszMutexName, HANDLE* phSlot);

    HANDLE m_hMutex;
};

// NULL until CreateSingleton succeeds; the instance lives as long as the module that holds
// it, and goes with its static objects after every lock of theirs.
extern CSingleton* volatile g_pSingleton;

// Creates the singleton under a named mutex; g_pSingleton stays NULL when that fails.
void CreateSingleton();
