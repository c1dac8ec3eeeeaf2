// Scanning one object, a memory block or a file, against a set of bases.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

#include "platform/engine/Bases.h"

// Files are read in pieces of this size, so a file is never held whole in memory; the
// automaton's state runs on from piece to piece, so signatures match across the borders.
// Memory is scanned in pieces of the same size between checks for a cancellation.
constexpr size_t kScanPieceBytes = 64 * 1024;

struct CScanOutcome {
    LONG nKind = 0;
    std::string strName;  // the threat's name for a detection
    DWORD dwError = 0;    // the system error when the object could not be read
};

// The first signature found in the data decides; of several that end at the same byte, the
// one listed first. A cancellation seen between pieces ends the scan as cancelled. With
// kScanFlagArchives in dwFlags, the ZIP and gzip archives in the data are looked inside.
CScanOutcome ScanMemoryWith(const CBases& bases, const BYTE* pData, size_t cbData, DWORD dwFlags,
                            const std::atomic<bool>& bCancel);
// A file that cannot be opened is access denied; one that fails while being read, a failure.
CScanOutcome ScanFileWith(const CBases& bases, const char* pszPath, DWORD dwFlags, const std::atomic<bool>& bCancel);
