/*
 * Scans a memory block or a file against the bases and returns one outcome. Memory goes straight
 * to the matcher, piece by piece, unless archives are asked for and MayHoldArchive accepts the
 * data. In that case, and for files with or without archives, ScanObjectWith reads through a byte
 * source.
 */
#include "platform/engine/Scanner.h"

#include <algorithm>
#include <cstring>

#include "framework/UniqueHandle.h"
#include "platform/engine/ArchiveScanner.h"
#include "sdk/engine/EngineApi.h"

namespace {

const CArchiveLimits kArchiveLimits;

CScanOutcome Detection(const CBases& bases, int nMatch) {
    const CSignature& sig = bases.Signature(nMatch);
    CScanOutcome outcome;
    outcome.nKind = sig.nKind;
    // The name stays empty for a known-clean match, so a filled strName marks a threat.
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

// Test hook: the scan of a file named by ZNTE_TEST_BLOCK_FILE blocks, as a device's read
// does, until the event named by ZNTE_TEST_BLOCK_EVENT is set; no cancel ends it.
void BlockWhenAsked(const char* pszPath) {
    char name[MAX_PATH];
    DWORD n = ::GetEnvironmentVariableA("ZNTE_TEST_BLOCK_FILE", name, sizeof name);
    // 0 means unset or empty, and a value of at least the buffer size means the name did not fit;
    // either way nothing blocks.
    if (n == 0 || n >= sizeof name) return;
    const char* slash = std::strrchr(pszPath, '\\');
    if (::lstrcmpiA(slash ? slash + 1 : pszPath, name) != 0) return;
    char event[MAX_PATH];
    n = ::GetEnvironmentVariableA("ZNTE_TEST_BLOCK_EVENT", event, sizeof event);
    if (n == 0 || n >= sizeof event) return;
    CUniqueHandle release(::OpenEventA(SYNCHRONIZE, FALSE, event));
    if (release) ::WaitForSingleObject(release.Get(), INFINITE);
}

}  // namespace

CScanOutcome ScanMemoryWith(const CBases& bases, const BYTE* pData, size_t cbData, DWORD dwFlags,
                            const std::atomic<bool>& bCancel) {
    if ((dwFlags & kScanFlagArchives) && MayHoldArchive(pData, cbData)) {
        CMemorySource source(pData, cbData);
        return ScanObjectWith(bases, kArchiveLimits, source, true, bCancel);
    }
    uint32_t state = 0;
    // 150000 bytes make pieces of 65536, 65536 and 18928; empty data skips the loop.
    for (size_t offset = 0; offset < cbData; offset += kScanPieceBytes) {
        if (bCancel) return Cancelled();
        int nMatch = bases.Matcher().Feed(state, pData + offset, std::min(kScanPieceBytes, cbData - offset));
        if (nMatch != CSignatureMatcher::kNoMatch) return Detection(bases, nMatch);
    }
    return CScanOutcome{};
}

CScanOutcome ScanFileWith(const CBases& bases, const char* pszPath, DWORD dwFlags, const std::atomic<bool>& bCancel) {
    BlockWhenAsked(pszPath);
    // Sharing write and delete access lets the open succeed while another program has the file
    // open for writing.
    CUniqueFile file(CreateFileA(pszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    // A missing file gets this kind too; dwError tells the cases apart.
    if (!file) return Failure(kKindAccessDenied, GetLastError());
    CFileSource source(file.Get());
    // A failed read looks like the end of the data here, so source.Error() has to be checked
    // afterwards.
    CScanOutcome outcome = ScanObjectWith(bases, kArchiveLimits, source, (dwFlags & kScanFlagArchives) != 0, bCancel);
    // Unless a detection came first, a file that failed midway was not scanned whole.
    if (source.Error() != 0 && outcome.strName.empty()) return Failure(kKindFailure, source.Error());
    return outcome;
}
