// A loaded set of bases: the signatures of every valid bases file, their automaton and dates.
#pragma once

#include <windows.h>

#include <vector>

#include "sdk/engine/BasesFile.h"
#include "platform/engine/SignatureMatcher.h"

// Immutable once built, so that scans share it without a lock; a reload builds a new one.
class CBases {
public:
    // No signatures: every object is clean.
    CBases() = default;
    // The files in their order; of several, the highest version gives version and date.
    explicit CBases(std::vector<CBasesFile> files);

    DWORD Version() const { return m_dwVersion; }
    WORD Year() const { return m_wYear; }
    WORD Month() const { return m_wMonth; }
    WORD Day() const { return m_wDay; }
    DWORD Records() const { return static_cast<DWORD>(m_signatures.size()); }

    const CSignatureMatcher& Matcher() const { return m_matcher; }
    // The signature of a matcher result.
    const CSignature& Signature(int nIndex) const { return m_signatures[static_cast<size_t>(nIndex)]; }

private:
    DWORD m_dwVersion = 0;
    WORD m_wYear = 0;
    WORD m_wMonth = 0;
    WORD m_wDay = 0;
    std::vector<CSignature> m_signatures;  // patterns cleared once the matcher holds them
    CSignatureMatcher m_matcher;
};
