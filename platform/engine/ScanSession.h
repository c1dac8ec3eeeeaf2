// What one object's scan has found so far when it looks inside archives, and its budget.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "platform/engine/Bases.h"
#include "sdk/engine/EngineApi.h"
#include "platform/engine/Scanner.h"

// Archives are as untrusted as any data: every scan stops at these, so that a bomb costs
// milliseconds and a bounded amount of memory.
struct CArchiveLimits {
    unsigned nMaxDepth = 8;                         // archives inside archives opened
    uint64_t cbMaxUnpacked = 256ull * 1024 * 1024;  // all levels together, per object
    unsigned nMaxEntries = 10000;                   // all levels together, per object
    unsigned nMaxRatio = 250;                       // unpacked to packed bytes of one member
    uint64_t cbRatioFloor = 1024 * 1024;            // a member this small is never a bomb
};

// A detection, a limit or a cancellation stops the whole scan; damage and
// encryption are remembered (the first one) and the walk goes on where it can, since a later
// member may still hold a detection.
class CScanSession {
public:
    CScanSession(const CBases& bases, const CArchiveLimits& limits, const std::atomic<bool>& bCancel)
        : m_bases(bases), m_limits(limits), m_bCancel(bCancel) {}
    CScanSession(const CScanSession&) = delete;
    CScanSession& operator=(const CScanSession&) = delete;

    const CBases& Bases() const { return m_bases; }
    const CArchiveLimits& Limits() const { return m_limits; }

    // Also true once the caller has cancelled.
    bool Stopped();
    // A signature of a kind other than clean, found in any object: it ends the scan.
    void Detected(const CSignature& signature);
    void Problem(LONG nKind);
    void LimitReached() { Stop(kKindNotScanned); }
    // zlib could not start: a failure of the engine, not of the data.
    void OutOfMemory() { Stop(kKindFailure); }
    // Counted against the limits; false once past one.
    bool Unpacked(uint64_t cb);
    bool Entry();

    CScanOutcome Result() const;

private:
    void Stop(LONG nKind);

    const CBases& m_bases;
    const CArchiveLimits& m_limits;
    const std::atomic<bool>& m_bCancel;
    bool m_bStopped = false;
    CScanOutcome m_final;      // set when stopped
    LONG m_nProblem = kKindClean;
    uint64_t m_cbUnpacked = 0;
    unsigned m_nEntries = 0;
};
