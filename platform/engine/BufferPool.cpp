/*
 * Keeps spare buffers on a mutex-guarded stack: Take pops the one given last, or starts from an
 * empty one.
 */
#include "platform/engine/BufferPool.h"

#include <utility>

CBufferPool g_scanBuffers(32, 256 * 1024);

std::vector<BYTE> CBufferPool::Take(size_t cb) {
    std::vector<BYTE> buffer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_spare.empty()) {
            buffer = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    buffer.resize(cb);
    return buffer;
}

void CBufferPool::Give(std::vector<BYTE>&& buffer) {
    if (buffer.capacity() == 0 || buffer.capacity() > m_cbMaxEach) return;
    // Declared before the lock, so a buffer that finds no room is freed after the mutex is
    // released.
    std::vector<BYTE> spare = std::move(buffer);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_spare.size() < m_nMaxBuffers) m_spare.push_back(std::move(spare));
}
