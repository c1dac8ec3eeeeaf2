#include "platform/engine/Scanner.h"

#include <algorithm>
#include <vector>

#include "common/UniqueHandle.h"
#include "sdk/engine/EngineApi.h"

namespace {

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

CScanOutcome ScanMemoryWith(const CBases& bases, const BYTE* pData, size_t cbData, const std::atomic<bool>& bCancel) {
    uint32_t state = 0;
    for (size_t offset = 0; offset < cbData; offset += kScanPieceBytes) {
        if (bCancel) return Cancelled();
        int nMatch = bases.Matcher().Feed(state, pData + offset, std::min(kScanPieceBytes, cbData - offset));
        if (nMatch != CSignatureMatcher::kNoMatch) return Detection(bases, nMatch);
    }
    return CScanOutcome{};
}

CScanOutcome ScanFileWith(const CBases& bases, const char* pszPath, const std::atomic<bool>& bCancel) {
    CUniqueFile file(CreateFileA(pszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return Failure(kKindAccessDenied, GetLastError());
    std::vector<BYTE> piece(kScanPieceBytes);
    uint32_t state = 0;
    for (;;) {
        if (bCancel) return Cancelled();
        DWORD cbRead = 0;
        if (!ReadFile(file.Get(), piece.data(), static_cast<DWORD>(piece.size()), &cbRead, nullptr)) {
            DWORD dwError = GetLastError();
            // A pipe's writer closing its end is the end of the data.
            if (dwError == ERROR_BROKEN_PIPE) break;
            return Failure(kKindFailure, dwError);
        }
        if (cbRead == 0) break;
        int nMatch = bases.Matcher().Feed(state, piece.data(), cbRead);
        if (nMatch != CSignatureMatcher::kNoMatch) return Detection(bases, nMatch);
    }
    return CScanOutcome{};
}
