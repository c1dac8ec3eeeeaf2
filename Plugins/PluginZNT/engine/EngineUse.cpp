#include "Plugins/PluginZNT/engine/EngineUse.h"

#include <chrono>

CEngineUseGate g_engineUse;

bool CEngineUseGate::Enter() {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_bClosed) return false;
    ++m_nInFlight;
    return true;
}

void CEngineUseGate::Leave() {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (--m_nInFlight == 0) m_idle.notify_all();
}

bool CEngineUseGate::Close(DWORD dwMilliseconds) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_bClosed = true;
    return m_idle.wait_for(lock, std::chrono::milliseconds(dwMilliseconds), [this] { return m_nInFlight == 0; });
}

void CEngineUseGate::Open() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_bClosed = false;
}

bool CEngineUseGate::IsClosed() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_bClosed;
}

int CEngineUseGate::InFlight() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_nInFlight;
}
