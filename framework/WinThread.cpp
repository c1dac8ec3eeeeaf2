#include "framework/WinThread.h"

#include <process.h>

CWinThread::~CWinThread() {
    if (m_hThread) ::CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES pSecurity) {
    if (m_hThread) return FALSE;
    // Always created suspended: handle and id are stored before the thread can run, and
    // perhaps delete the object.
    unsigned id = 0;
    HANDLE hThread = reinterpret_cast<HANDLE>(::_beginthreadex(pSecurity, nStackSize, &ThreadEntry, this, CREATE_SUSPENDED, &id));
    if (!hThread) return FALSE;
    m_hThread = hThread;
    m_nThreadID = id;
    if (dwCreateFlags & CREATE_SUSPENDED) return TRUE;
    if (::ResumeThread(hThread) == static_cast<DWORD>(-1)) {
        // Still suspended, it has run none of our code and never will: closing the handle
        // leaves the object without a thread, and nothing is ended half-way.
        ::CloseHandle(hThread);
        m_hThread = nullptr;
        m_nThreadID = 0;
        return FALSE;
    }
    return TRUE;
}

int CWinThread::Run() {
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return ExitInstance();
}

unsigned __stdcall CWinThread::ThreadEntry(void* pThread) {
    auto* thread = static_cast<CWinThread*>(pThread);
    int exitCode = -1;
    try {
        exitCode = thread->InitInstance() ? thread->Run() : thread->ExitInstance();
    } catch (...) {
        // No exception leaves a thread entry.
    }
    if (thread->m_bAutoDelete) delete thread;
    return static_cast<unsigned>(exitCode);
}
