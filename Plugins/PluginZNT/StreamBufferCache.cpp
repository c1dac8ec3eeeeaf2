#include "Plugins/PluginZNT/StreamBufferCache.h"

#include <cstdlib>

// Enough for the streams of a busy host's threads to find their memory warm, and little
// of a 32-bit process's room.
CStreamBufferCache g_streamBuffers __attribute__((init_priority(200)))(16, 128 * 1024 * 1024);

CStreamBufferCache::CStreamBufferCache(size_t nMaxBuffers, size_t cbMaxBytes)
    : m_nMaxBuffers(nMaxBuffers), m_cbMaxBytes(cbMaxBytes) {}

CStreamBufferCache::~CStreamBufferCache() { Empty(); }

// No exception leaves the cache: its callers are a stream's destructor and the host's calls.
BYTE* CStreamBufferCache::Take(DWORD cbNeeded, DWORD* pcbCapacity) {
    try {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_buffers.lower_bound(cbNeeded);
        if (it == m_buffers.end()) return nullptr;
        BYTE* pBuffer = it->second;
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
    } catch (...) {
    }
    if (!bKept) std::free(pBuffer);
}

bool CStreamBufferCache::Keep(BYTE* pBuffer, DWORD cbCapacity) {
    if (cbCapacity > m_cbMaxBytes || m_nMaxBuffers == 0) return false;
    // The largest buffers save the most page faults: smaller ones make room.
    while (!m_buffers.empty() && m_buffers.begin()->first < cbCapacity &&
           (m_buffers.size() >= m_nMaxBuffers || m_cbHeld + cbCapacity > m_cbMaxBytes)) {
        std::free(m_buffers.begin()->second);
        m_cbHeld -= m_buffers.begin()->first;
        m_buffers.erase(m_buffers.begin());
    }
    if (m_buffers.size() >= m_nMaxBuffers || m_cbHeld + cbCapacity > m_cbMaxBytes) return false;
    m_buffers.emplace(cbCapacity, pBuffer);
    m_cbHeld += cbCapacity;
    return true;
}

void CStreamBufferCache::Empty() {
    std::multimap<DWORD, BYTE*> held;
    try {
        std::lock_guard<std::mutex> lock(m_mutex);
        held.swap(m_buffers);
        m_cbHeld = 0;
    } catch (...) {
    }
    for (const auto& [cb, p] : held) std::free(p);
}

size_t CStreamBufferCache::HeldBuffers() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_buffers.size();
}

size_t CStreamBufferCache::HeldBytes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cbHeld;
}
