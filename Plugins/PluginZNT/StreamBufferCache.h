// CStreamBufferCache: stream buffers released by finished streams, kept mapped for the next
// ones, so that a stream's data is copied into warm memory instead of fresh pages.
#pragma once

#include <windows.h>

#include <cstddef>
#include <map>
#include <mutex>

class CStreamBufferCache {
public:
    // At most nMaxBuffers buffers of at most cbMaxBytes together.
    CStreamBufferCache(size_t nMaxBuffers, size_t cbMaxBytes);
    ~CStreamBufferCache();  // frees what it holds
    CStreamBufferCache(const CStreamBufferCache&) = delete;
    CStreamBufferCache& operator=(const CStreamBufferCache&) = delete;

    // The smallest held buffer of at least cbNeeded bytes, which leaves the cache and is
    // the caller's alone, with its size in *pcbCapacity; nullptr when none is that large.
    BYTE* Take(DWORD cbNeeded, DWORD* pcbCapacity);
    // Takes a malloc block back for a later stream, making room by freeing smaller held
    // buffers; a block the limits cannot hold is freed. A null block is ignored.
    void Give(BYTE* pBuffer, DWORD cbCapacity);
    void Empty();

    size_t HeldBuffers();
    size_t HeldBytes();

private:
    bool Keep(BYTE* pBuffer, DWORD cbCapacity);  // under m_mutex; false when not kept

    const size_t m_nMaxBuffers;
    const size_t m_cbMaxBytes;
    std::mutex m_mutex;  // guards the members below; held for no allocation or copy
    std::multimap<DWORD, BYTE*> m_buffers;  // by size
    size_t m_cbHeld = 0;
};

// The plug-in's cache: 16 buffers, 128 MiB, emptied when the plug-in stops.
extern CStreamBufferCache g_streamBuffers;
