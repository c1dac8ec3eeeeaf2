#include "platform/engine/ArchiveMembers.h"

#include <algorithm>
#include <cstring>

bool CMemberSource::Account(const BYTE* pOut, size_t cbOut, size_t cbIn) {
    m_uCrc = crc32(m_uCrc, pOut, static_cast<uInt>(cbOut));
    m_cbUnpacked += cbOut;
    m_cbPacked += cbIn;
    const CArchiveLimits& limits = m_session.Limits();
    // Measured as the bytes come, so that a bomb is stopped after its first megabyte.
    if (m_cbUnpacked > limits.cbRatioFloor && m_cbUnpacked / limits.nMaxRatio > m_cbPacked) {
        m_session.LimitReached();
        return false;
    }
    return m_session.Unpacked(cbOut);
}

size_t CStoredSource::Read(BYTE* p, size_t cb) {
    if (m_cbLeft == 0) return 0;
    if (!m_container.Need(1)) {
        m_bDamaged = true;
        return 0;
    }
    size_t cbHere = static_cast<size_t>(std::min<uint64_t>({cb, m_cbLeft, m_container.Size()}));
    std::memcpy(p, m_container.Data(), cbHere);
    m_container.Consume(cbHere);
    m_cbLeft -= cbHere;
    return Account(p, cbHere, cbHere) ? cbHere : 0;
}

CInflateSource::CInflateSource(CScanSession& session, CObjectReader& container, Format format, uint64_t cbPacked)
    : CMemberSource(session, container), m_format(format), m_cbLeft(cbPacked) {
    // Raw deflate for ZIP members; 16 + 15 has zlib read and check the gzip wrapper.
    m_bOpen = inflateInit2(&m_stream, format == Format::Raw ? -MAX_WBITS : 16 + MAX_WBITS) == Z_OK;
    if (!m_bOpen) m_session.OutOfMemory();
}

CInflateSource::~CInflateSource() {
    if (m_bOpen) inflateEnd(&m_stream);
}

size_t CInflateSource::Read(BYTE* p, size_t cb) {
    while (m_bOpen && !m_bEnded && !m_bDamaged) {
        if (m_cbLeft == 0 || !m_container.Need(1)) {
            // The member's packed bytes ended before its stream did.
            if (!m_container.Halted()) m_bDamaged = true;
            return 0;
        }
        size_t cbIn = static_cast<size_t>(std::min<uint64_t>(m_container.Size(), m_cbLeft));
        m_stream.next_in = const_cast<Bytef*>(m_container.Data());
        m_stream.avail_in = static_cast<uInt>(cbIn);
        m_stream.next_out = p;
        m_stream.avail_out = static_cast<uInt>(cb);
        int nResult = inflate(&m_stream, Z_NO_FLUSH);
        size_t cbTaken = cbIn - m_stream.avail_in;
        size_t cbGiven = cb - m_stream.avail_out;
        m_container.Consume(cbTaken);
        if (m_cbLeft != kUnknownSize) m_cbLeft -= cbTaken;
        if (nResult == Z_STREAM_END)
            m_bEnded = m_format == Format::Raw || !NextGzipMember();
        else if (nResult != Z_OK || (cbTaken == 0 && cbGiven == 0))
            m_bDamaged = true;  // invalid data; with input and room, no progress is invalid too
        if (cbGiven != 0) return Account(p, cbGiven, cbTaken) ? cbGiven : 0;
        if (!Account(p, 0, cbTaken)) return 0;
    }
    return 0;
}

// Concatenated gzip members are one stream; anything else after a member is left to the
// container, where it is matched as it stands.
bool CInflateSource::NextGzipMember() {
    if (!m_container.Need(2)) return false;
    const BYTE* p = m_container.Data();
    if (p[0] != 0x1f || p[1] != 0x8b) return false;
    inflateReset(&m_stream);
    return true;
}
