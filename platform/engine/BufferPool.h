// CBufferPool: byte buffers that finished objects give back for the next ones, so that an
// archive's many members are read into warm memory instead of fresh pages each.
#pragma once

#include <windows.h>

#include <cstddef>
#include <mutex>
#include <vector>

class CBufferPool {
public:
    // At most nMaxBuffers spare buffers, none of more than cbMaxEach bytes.
    CBufferPool(size_t nMaxBuffers, size_t cbMaxEach) : m_nMaxBuffers(nMaxBuffers), m_cbMaxEach(cbMaxEach) {}
    CBufferPool(const CBufferPool&) = delete;
    CBufferPool& operator=(const CBufferPool&) = delete;

    // A buffer of cb bytes, a spare one when there is one; its bytes are not cleared.
    std::vector<BYTE> Take(size_t cb);
    // Kept for a later Take when there is room and it is not too large; freed otherwise.
    void Give(std::vector<BYTE>&& buffer);

private:
    const size_t m_nMaxBuffers;
    const size_t m_cbMaxEach;
    std::mutex m_mutex;  // guards m_spare; held for no allocation
    std::vector<std::vector<BYTE>> m_spare;
};

// The engine's readers and archive copies: a few megabytes at most.
extern CBufferPool g_scanBuffers;
