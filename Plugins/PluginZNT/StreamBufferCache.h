// CStreamBufferCache: stream buffers released by finished streams, kept mapped for the next
// ones, so that a stream's data is copied into warm memory instead of fresh pages. A buffer
// that no stream has taken for the idle time is freed: an idle host holds none, and a busy
// one about as many as its streams at once took.
#pragma once

#include <windows.h>

#include <cstddef>
#include <map>
#include <mutex>

class CStreamBufferCache {
public:
    // At most nMaxBuffers buffers of at most cbMaxBytes together, each for dwIdleMs at most.
    CStreamBufferCache(size_t nMaxBuffers, size_t cbMaxBytes, DWORD dwIdleMs);
    ~CStreamBufferCache();  // frees what it holds
    CStreamBufferCache(const CStreamBufferCache&) = delete;
    CStreamBufferCache& operator=(const CStreamBufferCache&) = delete;

    // The smallest held buffer of at least cbNeeded bytes, which leaves the cache and is
    // the caller's alone, with its size in *pcbCapacity; nullptr when none is that large.
    BYTE* Take(DWORD cbNeeded, DWORD* pcbCapacity);
    // Takes a malloc block back for a later stream, making room by freeing smaller held
    // buffers; a block the limits cannot hold is freed. A null block is ignored.
    void Give(BYTE* pBuffer, DWORD cbCapacity);
    // Frees everything, and waits for a check of idle buffers that is under way.
    void Empty();

    size_t HeldBuffers();
    size_t HeldBytes();

private:
    struct CHeld {
        BYTE* pBuffer;
        ULONGLONG ullGiven;  // GetTickCount64 when it came back
    };

    bool Keep(BYTE* pBuffer, DWORD cbCapacity);  // under m_mutex; false when not kept
    void FreeSmallest();                          // under m_mutex
    void ArmTimer(DWORD dwDueMs);                 // under m_mutex
    void FreeIdle();
    static VOID CALLBACK OnTimer(PVOID pCache, BOOLEAN);

    const size_t m_nMaxBuffers;
    const size_t m_cbMaxBytes;
    const DWORD m_dwIdleMs;
    std::mutex m_mutex;  // guards the members below; held for no allocation or copy
    std::multimap<DWORD, CHeld> m_buffers;  // by size
    size_t m_cbHeld = 0;
    HANDLE m_hTimer = nullptr;  // the one timer that may still fire; others are deleted
    bool m_bArmed = false;      // m_hTimer has yet to check the held buffers
};

// The capacity a stream's buffer grows to for cbNeeded bytes: doubling while small, then by
// a quarter, so that a large stream's buffer overshoots little and appends stay amortised.
DWORD StreamCapacity(DWORD cbCapacity, DWORD cbNeeded);

// The plug-in's cache: 16 buffers, 128 MiB, each kept 5 s unused; emptied when the plug-in
// stops.
extern CStreamBufferCache g_streamBuffers;
