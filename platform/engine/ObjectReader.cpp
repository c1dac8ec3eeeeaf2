/*
 * Reads an object piece by piece and matches each piece as it arrives, so that parsing and
 * matching share one pass. Need, Skip and Drain all advance through Fill; the bytes from m_nStart
 * to m_nEnd are read and matched but not yet consumed.
 */
#include "platform/engine/ObjectReader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/engine/BufferPool.h"

size_t CMemorySource::Read(BYTE* p, size_t cb) {
    cb = std::min(cb, m_cbLeft);
    std::memcpy(p, m_pData, cb);
    m_pData += cb;
    m_cbLeft -= cb;
    return cb;
}

size_t CFileSource::Read(BYTE* p, size_t cb) {
    DWORD cbRead = 0;
    if (ReadFile(m_hFile, p, static_cast<DWORD>(cb), &cbRead, nullptr)) return cbRead;
    DWORD dwError = GetLastError();
    // A pipe's writer closing its end is the end of the data.
    if (dwError != ERROR_BROKEN_PIPE) m_dwError = dwError;
    // Zero stands for both the end and an error; m_dwError tells them apart.
    return 0;
}

CObjectReader::CObjectReader(CScanSession& session, CByteSource& source)
    : m_session(session), m_source(source), m_buffer(g_scanBuffers.Take(kMaxNeed + kScanPieceBytes)) {}

CObjectReader::~CObjectReader() { g_scanBuffers.Give(std::move(m_buffer)); }

// cb may be at most kMaxNeed: Fill then always finds room for a whole piece after moving the rest
// to the front.
bool CObjectReader::Need(size_t cb) {
    while (Size() < cb) {
        if (!Fill()) return false;
    }
    return true;
}

bool CObjectReader::Skip(uint64_t cb) {
    for (;;) {
        // With 4 bytes buffered, skipping 10 consumes 4, reads on and consumes 6 more. Skipped
        // bytes are matched too.
        size_t cbHere = static_cast<size_t>(std::min<uint64_t>(cb, Size()));
        Consume(cbHere);
        cb -= cbHere;
        if (cb == 0) return true;
        if (!Fill()) return false;
    }
}

// Drops what is buffered and reads on for the matching alone; bWhole goes to the end even when the
// object is known clean.
void CObjectReader::Drain(bool bWhole) {
    do m_nStart = m_nEnd;
    while (!m_session.Stopped() && (bWhole || !KnownClean()) && Fill());
}

// Reads one piece behind the buffered bytes.
bool CObjectReader::Fill() {
    if (m_bEnd || m_session.Stopped()) return false;
    if (m_buffer.size() - m_nEnd < kScanPieceBytes) {
        std::memmove(m_buffer.data(), Data(), Size());
        m_nEnd -= m_nStart;
        m_nStart = 0;
    }
    size_t cbRead = m_source.Read(m_buffer.data() + m_nEnd, std::min(kScanPieceBytes, m_buffer.size() - m_nEnd));
    if (cbRead == 0) {
        m_bEnd = true;
        return false;
    }
    Match(m_buffer.data() + m_nEnd, cbRead);
    m_nEnd += cbRead;
    return true;
}

void CObjectReader::Match(const BYTE* p, size_t cb) {
    if (m_bKnownClean) return;
    // m_state carries over between pieces, so a pattern split across two of them is still found.
    int nMatch = m_session.Bases().Matcher().Feed(m_state, p, cb);
    if (nMatch == CSignatureMatcher::kNoMatch) return;
    const CSignature& signature = m_session.Bases().Signature(nMatch);
    if (signature.nKind == kKindClean)
        m_bKnownClean = true;
    else
        m_session.Detected(signature);
}
