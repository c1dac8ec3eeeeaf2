// The engine callback of the tests: records each call by the scan's context and wakes waiters.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/engine/EngineApi.h"

struct CCallbackCall {
    DWORD dwType;
    DWORD dwCode;
    std::string strObject;  // "<null>" for a null pointer
    std::string strText;
    DWORD dwThread;
    LONG nKindSeen;         // the watched result record's kind at the time of the call
};

// One per scan, passed as its context.
class CProbe {
public:
    explicit CProbe(const EngineResultRecord* pWatched = nullptr) : m_pWatched(pWatched) {}

    void Record(const CCallbackCall& call);
    // True once a completion call has come.
    bool WaitComplete(DWORD dwMilliseconds = 30000);
    std::vector<CCallbackCall> Calls() const;
    int Completions() const;

    // Runs inside the completion call.
    std::function<void()> onComplete;

private:
    const EngineResultRecord* m_pWatched;
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    std::vector<CCallbackCall> m_calls;
    int m_nCompletions = 0;

    friend int __cdecl RecordingCallback(DWORD, DWORD, DWORD, const char*, const char*, DWORD, DWORD, void*);
};

// Calls without a context (the bases-changed notices), gathered process-wide.
void ResetContextFreeCalls();
std::vector<CCallbackCall> ContextFreeCalls();
// True once at least nCount context-free calls have come.
bool WaitContextFreeCalls(size_t nCount, DWORD dwMilliseconds);

int __cdecl RecordingCallback(DWORD dwType, DWORD dwCode, DWORD dwUnused1, const char* pszObject, const char* pszText,
                              DWORD dwUnused2, DWORD dwUnused3, void* pContext);
