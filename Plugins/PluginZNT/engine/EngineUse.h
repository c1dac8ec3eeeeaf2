// The scans in flight against the engine, so that a stop unloads the engine only after them.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <mutex>

class CEngineUseGate {
public:
    // True when the scan may call the engine; false while the gate is closed.
    bool Enter();
    void Leave();
    // Closes the gate to new scans and waits at most dwMilliseconds for those in flight; true
    // when none is left. The gate stays closed until Open.
    bool Close(DWORD dwMilliseconds);
    void Open();
    bool IsClosed();
    int InFlight();

private:
    std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_nInFlight = 0;
    bool m_bClosed = false;
};

extern CEngineUseGate g_engineUse;

// One scan's use of the engine for the scope: Entered() tells whether the gate let it in.
class CEngineUse {
public:
    CEngineUse() : m_bEntered(g_engineUse.Enter()) {}
    ~CEngineUse() {
        if (m_bEntered) g_engineUse.Leave();
    }
    CEngineUse(const CEngineUse&) = delete;
    CEngineUse& operator=(const CEngineUse&) = delete;

    bool Entered() const { return m_bEntered; }

private:
    bool m_bEntered;
};
