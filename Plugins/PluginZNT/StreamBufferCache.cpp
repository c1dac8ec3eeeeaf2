#include "Plugins/PluginZNT/StreamBufferCache.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

constexpr DWORD kDoublingBelow = 16 * 1024 * 1024;

}  // namespace

// Enough for the streams of a busy host's threads to find their memory warm, and little
// of a 32-bit process's room, given back a few seconds after the streams end.
CStreamBufferCache g_streamBuffers __attribute__((init_priority(200)))(16, 128 * 1024 * 1024, 5000);

DWORD StreamCapacity(DWORD cbCapacity, DWORD cbNeeded) {
    const DWORD cbStep = cbCapacity < kDoublingBelow ? cbCapacity : cbCapacity / 4;
    return cbStep <= 0xFFFFFFFFu - cbCapacity ? std::max(cbNeeded, cbCapacity + cbStep) : cbNeeded;
}

CStreamBufferCache::CStreamBufferCache(size_t nMaxBuffers, size_t cbMaxBytes, DWORD dwIdleMs)
    : m_nMaxBuffers(nMaxBuffers), m_cbMaxBytes(cbMaxBytes), m_dwIdleMs(dwIdleMs) {}

// At unload no check may be waited for: the loader's lock is held.
CStreamBufferCache::~CStreamBufferCache() {
    if (m_hTimer) ::DeleteTimerQueueTimer(nullptr, m_hTimer, nullptr);
    for (const auto& [cb, held] : m_buffers) std::free(held.pBuffer);
}

// No exception leaves the cache: its callers are a stream's destructor and the host's calls.
BYTE* CStreamBufferCache::Take(DWORD cbNeeded, DWORD* pcbCapacity) {
    try {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_buffers.lower_bound(cbNeeded);
        if (it == m_buffers.end()) return nullptr;
        BYTE* pBuffer = it->second.pBuffer;
        *pcbCapacity = it->first;
        m_cbHeld -= it->first;
        m_buffers.erase(it);
        return pBuffer;
    } catch (...) {
        return nullptr;
    }
}

void CStreamBufferCache::Give(BYTE* pBuffer, DWORD cbCapacity) {
    if (!pBuffer) return;
    bool bKept = false;
    try {
        std::lock_guard<std::mutex> lock(m_mutex);
        bKept = Keep(pBuffer, cbCapacity);
        if (bKept && !m_bArmed) ArmTimer(m_dwIdleMs);
    } catch (...) {
    }
    if (!bKept) std::free(pBuffer);
}

bool CStreamBufferCache::Keep(BYTE* pBuffer, DWORD cbCapacity) {
    if (cbCapacity > m_cbMaxBytes || m_nMaxBuffers == 0) return false;
    // The largest buffers save the most page faults: smaller ones make room.
    while (!m_buffers.empty() && m_buffers.begin()->first < cbCapacity &&
           (m_buffers.size() >= m_nMaxBuffers || m_cbHeld + cbCapacity > m_cbMaxBytes))
        FreeSmallest();
    if (m_buffers.size() >= m_nMaxBuffers || m_cbHeld + cbCapacity > m_cbMaxBytes) return false;
    m_buffers.emplace(cbCapacity, CHeld{pBuffer, ::GetTickCount64()});
    m_cbHeld += cbCapacity;
    return true;
}

void CStreamBufferCache::FreeSmallest() {
    std::free(m_buffers.begin()->second.pBuffer);
    m_cbHeld -= m_buffers.begin()->first;
    m_buffers.erase(m_buffers.begin());
}

// One timer at a time: the one before, fired or not, is deleted without waiting, which its
// own callback may do too.
void CStreamBufferCache::ArmTimer(DWORD dwDueMs) {
    if (m_hTimer) ::DeleteTimerQueueTimer(nullptr, m_hTimer, nullptr);
    m_hTimer = nullptr;
    m_bArmed = ::CreateTimerQueueTimer(&m_hTimer, nullptr, OnTimer, this, dwDueMs, 0, WT_EXECUTEONLYONCE) != FALSE;
}

VOID CALLBACK CStreamBufferCache::OnTimer(PVOID pCache, BOOLEAN) {
    static_cast<CStreamBufferCache*>(pCache)->FreeIdle();
}

// Frees the buffers that have waited the idle time, and checks again when the next one has.
void CStreamBufferCache::FreeIdle() {
    std::multimap<DWORD, CHeld> idle;
    try {
        std::lock_guard<std::mutex> lock(m_mutex);
        const ULONGLONG ullNow = ::GetTickCount64();
        ULONGLONG ullOldest = ullNow;
        for (auto it = m_buffers.begin(); it != m_buffers.end();) {
            if (ullNow - it->second.ullGiven >= m_dwIdleMs) {
                m_cbHeld -= it->first;
                idle.insert(m_buffers.extract(it++));
            } else {
                ullOldest = std::min(ullOldest, it->second.ullGiven);
                ++it;
            }
        }
        m_bArmed = false;
        if (!m_buffers.empty()) ArmTimer(DWORD(ullOldest + m_dwIdleMs - ullNow));
    } catch (...) {
    }
    for (const auto& [cb, held] : idle) std::free(held.pBuffer);
}

void CStreamBufferCache::Empty() {
    std::multimap<DWORD, CHeld> held;
    HANDLE hTimer = nullptr;
    try {
        std::lock_guard<std::mutex> lock(m_mutex);
        held.swap(m_buffers);
        m_cbHeld = 0;
        hTimer = std::exchange(m_hTimer, nullptr);
        m_bArmed = false;
    } catch (...) {
    }
    // Outside the lock, which a running check takes.
    if (hTimer) ::DeleteTimerQueueTimer(nullptr, hTimer, INVALID_HANDLE_VALUE);
    for (const auto& [cb, h] : held) std::free(h.pBuffer);
}

size_t CStreamBufferCache::HeldBuffers() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_buffers.size();
}

size_t CStreamBufferCache::HeldBytes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cbHeld;
}
