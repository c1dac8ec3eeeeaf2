#include "platform/engine/Scanner.h"

#include <algorithm>

#include "framework/UniqueHandle.h"
#include "platform/engine/ArchiveScanner.h"
#include "sdk/engine/EngineApi.h"

namespace {

const CArchiveLimits kArchiveLimits;

CScanOutcome Detection(const CBases& bases, int nMatch) {
    const CSignature& sig = bases.Signature(nMatch);
    CScanOutcome outcome;
    outcome.nKind = sig.nKind;
    if (sig.nKind != kKindClean) outcome.strName = sig.strName;
    return outcome;
}

CScanOutcome Failure(LONG nKind, DWORD dwError) {
    CScanOutcome outcome;
    outcome.nKind = nKind;
    outcome.dwError = dwError;
    return outcome;
}

CScanOutcome Cancelled() {
    CScanOutcome outcome;
    outcome.nKind = kKindCancelled;
    return outcome;
}

}  // namespace

CScanOutcome ScanMemoryWith(const CBases& bases, const BYTE* pData, size_t cbData, DWORD dwFlags,
                            const std::atomic<bool>& bCancel) {
    if ((dwFlags & kScanFlagArchives) && MayHoldArchive(pData, cbData)) {
        CMemorySource source(pData, cbData);
        return ScanObjectWith(bases, kArchiveLimits, source, true, bCancel);
    }
    uint32_t state = 0;
    for (size_t offset = 0; offset < cbData; offset += kScanPieceBytes) {
        if (bCancel) return Cancelled();
        int nMatch = bases.Matcher().Feed(state, pData + offset, std::min(kScanPieceBytes, cbData - offset));
        if (nMatch != CSignatureMatcher::kNoMatch) return Detection(bases, nMatch);
    }
    return CScanOutcome{};
}

CScanOutcome ScanFileWith(const CBases& bases, const char* pszPath, DWORD dwFlags, const std::atomic<bool>& bCancel) {
    CUniqueFile file(CreateFileA(pszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return Failure(kKindAccessDenied, GetLastError());
    CFileSource source(file.Get());
    CScanOutcome outcome = ScanObjectWith(bases, kArchiveLimits, source, (dwFlags & kScanFlagArchives) != 0, bCancel);
    // Unless a detection came first, a file that failed midway was not scanned whole.
    if (source.Error() != 0 && outcome.strName.empty()) return Failure(kKindFailure, source.Error());
    return outcome;
}
